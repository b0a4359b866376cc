// The handlers of the option keyword table.
#include "options/option_handlers.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "options/option_parser.h"
#include "options/option_settings.h"
#include "options/selection_date.h"
#include "options/spec_lists.h"
#include "platform/fs.h"

namespace {

// The text after the first "=", or null when the option has none.
char* value_of(char* text) {
    char* equals = std::strchr(text, '=');
    return equals ? equals + 1 : nullptr;
}

// An owned copy of text into *out; ErrorCode 50 when there is no memory for it.
Fault copy_text(const char* text, OwnedText* out) {
    size_t n = std::strlen(text);
    out->reset(new (std::nothrow) char[n + 1]);
    if (!*out) return Fault(ErrorCode::OutOfMemory);
    std::memcpy(out->get(), text, n + 1);
    return Fault();
}

// match_value, with the fault of a value that selects several words (ErrorCode 5, the
// value as its argument) in *fault.
bool match(const char* value, const ValueTable& table, int32_t* number, Fault* fault) {
    bool ambiguous = false;
    bool found = match_value(value, table, number, &ambiguous);
    if (ambiguous) *fault = Fault(ErrorCode::AmbiguousValue, value);
    return found;
}

// The fault of an option whose value was not recognised: ambiguity when that was the
// cause, else code with the option text.
Fault refused(const Fault& ambiguity, ErrorCode code, const char* text) {
    return ambiguity ? ambiguity : Fault(code, text);
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A signed decimal number after optional blanks and sign; text without digits reads as
// 0, and a number too large for 32 bits reads as the nearest 32-bit value.
int32_t read_count(const char* p) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const int64_t limit = int64_t{1} << 31;
    int64_t n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        if (n > limit) n = limit;
    }
    if (negative) return static_cast<int32_t>(-n);
    return static_cast<int32_t>(n < limit ? n : limit - 1);
}

}  // namespace

Fault handle_date_selection(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    bool before = code == OptBefore || code == OptNotBefore;
    uint32_t bit = before ? kSelectBefore : kSelectAfter;
    uint32_t& date = before ? s.BeforeDate : s.AfterDate;
    if (code == OptNotAfter || code == OptNotBefore) {
        s.SelectDate &= ~bit;
        date = 0;
        return Fault();
    }
    s.SelectDate |= bit;
    const char* equals = std::strchr(text, '=');
    if (!equals) {
        date = today_selection_date();
        return Fault();
    }
    ErrorCode result = parse_selection_date(equals, &date);
    return result == ErrorCode{} ? Fault() : Fault(result, text);
}

Fault handle_command(OptionContext& context, char*, uint16_t code) {
    OptionSettings& s = context.settings;
    s.command = code;
    return Fault();
}

Fault handle_directories(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    bool on = code == OptDirectories;
    s.Path = on;
    s.Recurse = on;
    int32_t number;
    const char* value = value_of(text);
    Fault ambiguity;
    if (on && value && !match(value, kDirectoryValues, &number, &ambiguity))
        return refused(ambiguity, ErrorCode::BadDirectories, text);
    return Fault();
}

Fault handle_dos_name(OptionContext& context, char*, uint16_t) {
    OptionSettings& s = context.settings;
    s.dos_names = 1;
    return Fault();
}

// The first INCLUDE (or EXCLUDE) replaces the stored list of its kind; later ones add.
Fault handle_include_exclude(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    bool exclude = code == OptExclude;
    int32_t& given = exclude ? s.exclude_given : s.include_given;
    StringList& values = exclude ? s.exclude_values : s.include_values;
    if (!given) values.reset();
    given = 1;
    const char* value = value_of(text);
    if (!value) return Fault();
    values = string_list_append(std::move(values), value);
    if (value[0] == s.list_char) {
        return read_list_file(context, value + 1, exclude);
    }
    bool added = exclude ? add_exclude_spec(context.specs, value) : add_include_spec(context.specs, value);
    return added ? Fault() : Fault(ErrorCode::OutOfMemory);
}

Fault handle_extended(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    s.extended = code == OptExtended;
    const char* value = value_of(text);
    if (code != OptExtended || !value) return Fault();
    int32_t number;
    Fault ambiguity;
    if (!match(value, kExtendedValues, &number, &ambiguity)) return refused(ambiguity, ErrorCode::BadExtended, text);
    s.extended = number;
    return Fault();
}

Fault handle_extract_or_test(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    s.command = code;
    const char* value = value_of(text);
    if (!value) return Fault();
    int32_t number;
    Fault ambiguity;
    if (!match(value, kExtractModeValues, &number, &ambiguity))
        return refused(ambiguity, code == OptTest ? ErrorCode::BadTest : ErrorCode::BadExtract, text);
    s.extract_mode = number;
    return Fault();
}

Fault handle_header(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    s.Header = code == OptHeader;
    const char* equals = std::strrchr(text, '=');
    s.header_text.reset();
    return equals ? copy_text(equals + 1, &s.header_text) : Fault();
}

Fault handle_option_chars(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    const char* value = value_of(text);
    if (value && value[0]) (code == OptListChar ? s.list_char : s.option_char) = value[0];
    return Fault();
}

Fault handle_mask(OptionContext& context, char* text, uint16_t) {
    OptionSettings& s = context.settings;
    const char* value = value_of(text);
    while (value) {
        int32_t number;
        Fault ambiguity;
        if (!match(value, kAttributeValues, &number, &ambiguity)) return refused(ambiguity, ErrorCode::BadMask, text);
        if (number < 0)
            s.Mask &= static_cast<uint32_t>(number);
        else
            s.Mask |= static_cast<uint32_t>(number);
        value = std::strchr(value, ',');
        if (value) ++value;
    }
    return Fault();
}

Fault handle_more(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    s.More = code == OptMore;
    const char* value = value_of(text);
    if (code != OptMore || !value) return Fault();
    int32_t count = read_count(value);
    if (count == 0) return Fault(ErrorCode::BadMoreCount, text);
    s.page_lines = count;
    return Fault();
}

Fault handle_overwrite_mode(OptionContext& context, char*, uint16_t code) {
    OptionSettings& s = context.settings;
    s.Overwrite = code == OptNever ? OverwriteNever : code == OptOverwrite ? OverwriteAlways : OverwriteAsk;
    return Fault();
}

// The password is not copied: password_text points at the value inside the option
// text, where the password prompt can write another. Without a value the first
// password tried is the empty one, and the record's own buffer takes the prompt's answer.
Fault handle_password(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    if (code == OptNotPassword) {
        s.Password = 0;
        return Fault();
    }
    s.Password = 1;
    char* value = value_of(text);
    if (value && value[0]) {
        s.password_text = value;
    } else {
        s.password_store[0] = '\0';
        s.password_text = s.password_store;
    }
    return Fault();
}

Fault handle_print(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    s.command = code;
    const char* value = value_of(text);
    if (value && value[0]) return copy_text(value, &s.print_device);
    if (value || !s.print_device) return copy_text("PRN", &s.print_device);
    return Fault();
}

Fault handle_version(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    s.command = code;
    s.version_detail = 2;
    const char* value = value_of(text);
    if (!value) return Fault();
    int32_t number;
    Fault ambiguity;
    if (!match(value, kVersionValues, &number, &ambiguity)) {
        s.version_detail = 0;
        return refused(ambiguity, ErrorCode::BadVersion, text);
    }
    if (number == 1) s.version_detail = 5;
    if (number == 2) s.version_detail = 1;
    return Fault();
}

// A one-character value is always a drive letter; a longer one is a drive letter when
// it is not a word of the volume values.
Fault handle_volume(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    if (code == OptNotVolume) {
        s.Volume = 0;
        return Fault();
    }
    s.volume_drive.reset();
    s.Volume = 1;
    const char* value = value_of(text);
    if (!value) return Fault();
    int32_t number;
    Fault ambiguity;
    bool word = std::strlen(value) != 1 && match(value, kVolumeValues, &number, &ambiguity);
    if (ambiguity) return ambiguity;
    if (word) {
        if (number == 0) s.Volume = 0;
        return Fault();
    }
    if (!is_ascii_letter(value[0])) return Fault(ErrorCode::BadVolumeDrive, text);
    s.volume_drive.reset(new (std::nothrow) char[kPathMax]);
    if (!s.volume_drive) return Fault(ErrorCode::OutOfMemory);
    std::snprintf(s.volume_drive.get(), kPathMax, "%c:\\", value[0]);
    return Fault();
}

Fault handle_warning_pause(OptionContext& context, char*, uint16_t code) {
    OptionSettings& s = context.settings;
    s.Pause = code == OptWarning;
    return Fault();
}

Fault handle_zipdate(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    if (code == OptNotZipDate) {
        s.ZipDate = 0;
        return Fault();
    }
    const char* value = value_of(text);
    if (!value) {
        s.ZipDate = 1;
        return Fault();
    }
    int32_t number;
    Fault ambiguity;
    if (!match(value, kZipDateValues, &number, &ambiguity)) return refused(ambiguity, ErrorCode::BadZipdate, text);
    s.ZipDate = number;
    return Fault();
}
