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

// Leaves fault in the context for apply_option to return.
ErrorCode fail(OptionContext& context, const Fault& fault) {
    context.fault = fault;
    return kOptionFault;
}

// An owned copy of text into *out; ErrorCode 50 (without an argument) when there is no
// memory for it.
ErrorCode copy_text(OptionContext& context, const char* text, OwnedText* out) {
    size_t n = std::strlen(text);
    out->reset(new (std::nothrow) char[n + 1]);
    if (!*out) return fail(context, Fault(ErrorCode::OutOfMemory));
    std::memcpy(out->get(), text, n + 1);
    return kOptionTaken;
}

// match_value; a value that selects several words leaves ErrorCode 5 with the value as
// its argument in the context, and the handler answers kOptionFault.
bool match(OptionContext& context, const char* value, const ValueTable& table, int32_t* number) {
    bool ambiguous = false;
    bool found = match_value(value, table, number, &ambiguous);
    if (ambiguous) context.fault = Fault(ErrorCode::AmbiguousValue, value);
    return found;
}

// The result for a value that was not recognised: the ambiguity when that was the cause,
// else code.
ErrorCode refused(const OptionContext& context, ErrorCode code) { return context.fault ? kOptionFault : code; }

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

ErrorCode handle_date_selection(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    bool before = code == OptBefore || code == OptNotBefore;
    uint32_t bit = before ? kSelectBefore : kSelectAfter;
    uint32_t& date = before ? s.BeforeDate : s.AfterDate;
    if (code == OptNotAfter || code == OptNotBefore) {
        s.SelectDate &= ~bit;
        date = 0;
        return kOptionTaken;
    }
    s.SelectDate |= bit;
    const char* equals = std::strchr(text, '=');
    if (!equals) {
        date = today_selection_date();
        return kOptionTaken;
    }
    return parse_selection_date(equals, &date);
}

ErrorCode handle_command(OptionContext& context, char*, uint16_t code) {
    OptionSettings& s = context.settings;
    s.command = code;
    return kOptionTaken;
}

ErrorCode handle_directories(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    bool on = code == OptDirectories;
    s.Path = on;
    s.Recurse = on;
    int32_t number;
    const char* value = value_of(text);
    if (on && value && !match(context, value, kDirectoryValues, &number)) return refused(context, ErrorCode::BadDirectories);
    return kOptionTaken;
}

ErrorCode handle_dos_name(OptionContext& context, char*, uint16_t) {
    OptionSettings& s = context.settings;
    s.dos_names = 1;
    return kOptionTaken;
}

// The first INCLUDE (or EXCLUDE) replaces the stored list of its kind; later ones add.
ErrorCode handle_include_exclude(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    bool exclude = code == OptExclude;
    int32_t& given = exclude ? s.exclude_given : s.include_given;
    StringList& values = exclude ? s.exclude_values : s.include_values;
    if (!given) values.reset();
    given = 1;
    const char* value = value_of(text);
    if (!value) return kOptionTaken;
    values = string_list_append(std::move(values), value);
    if (is_list_char(s, value[0])) {
        Fault fault = read_list_file(context, value + 1, exclude);
        return fault ? fail(context, fault) : kOptionTaken;
    }
    bool added = exclude ? add_exclude_spec(context.specs, value) : add_include_spec(context.specs, value);
    return added ? kOptionTaken : fail(context, Fault(ErrorCode::OutOfMemory));
}

ErrorCode handle_extended(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    s.extended = code == OptExtended;
    const char* value = value_of(text);
    if (code != OptExtended || !value) return kOptionTaken;
    int32_t number;
    if (!match(context, value, kExtendedValues, &number)) return refused(context, ErrorCode::BadExtended);
    s.extended = number;
    return kOptionTaken;
}

ErrorCode handle_extract_or_test(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    s.command = code;
    const char* value = value_of(text);
    if (!value) return kOptionTaken;
    int32_t number;
    if (!match(context, value, kExtractModeValues, &number))
        return refused(context, code == OptTest ? ErrorCode::BadTest : ErrorCode::BadExtract);
    s.extract_mode = number;
    return kOptionTaken;
}

ErrorCode handle_header(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    s.Header = code == OptHeader;
    const char* equals = std::strrchr(text, '=');
    s.header_text.reset();
    return equals ? copy_text(context, equals + 1, &s.header_text) : kOptionTaken;
}

ErrorCode handle_option_chars(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    const char* value = value_of(text);
    if (value && value[0]) (code == OptListChar ? s.list_char : s.option_char) = value[0];
    return kOptionTaken;
}

ErrorCode handle_mask(OptionContext& context, char* text, uint16_t) {
    OptionSettings& s = context.settings;
    const char* value = value_of(text);
    while (value) {
        int32_t number;
        if (!match(context, value, kAttributeValues, &number)) return refused(context, ErrorCode::BadMask);
        if (number < 0)
            s.Mask &= static_cast<uint32_t>(number);
        else
            s.Mask |= static_cast<uint32_t>(number);
        value = std::strchr(value, ',');
        if (value) ++value;
    }
    return kOptionTaken;
}

ErrorCode handle_more(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    s.More = code == OptMore;
    const char* value = value_of(text);
    if (code != OptMore || !value) return kOptionTaken;
    int32_t count = read_count(value);
    if (count == 0) return ErrorCode::BadMoreCount;
    s.page_lines = count;
    return kOptionTaken;
}

ErrorCode handle_overwrite_mode(OptionContext& context, char*, uint16_t code) {
    OptionSettings& s = context.settings;
    s.Overwrite = code == OptNever ? OverwriteNever : code == OptOverwrite ? OverwriteAlways : OverwriteAsk;
    return kOptionTaken;
}

// The password is not copied: password_text points at the value inside the option
// text, where the password prompt can write another. Without a value the first
// password tried is the empty one, and the record's own buffer takes the prompt's answer.
ErrorCode handle_password(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    if (code == OptNotPassword) {
        s.Password = 0;
        return kOptionTaken;
    }
    s.Password = 1;
    char* value = value_of(text);
    if (value && value[0]) {
        s.password_text = value;
    } else {
        s.password_store[0] = '\0';
        s.password_text = s.password_store;
    }
    return kOptionTaken;
}

ErrorCode handle_print(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    s.command = code;
    const char* value = value_of(text);
    if (value && value[0]) return copy_text(context, value, &s.print_device);
    if (value || !s.print_device) return copy_text(context, "PRN", &s.print_device);
    return kOptionTaken;
}

ErrorCode handle_version(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    s.command = code;
    s.version_detail = 2;
    const char* value = value_of(text);
    if (!value) return kOptionTaken;
    int32_t number;
    if (!match(context, value, kVersionValues, &number)) {
        s.version_detail = 0;
        return refused(context, ErrorCode::BadVersion);
    }
    if (number == 1) s.version_detail = 5;
    if (number == 2) s.version_detail = 1;
    return kOptionTaken;
}

// A one-character value is always a drive letter; a longer one is a drive letter when
// it is not a word of the volume values.
ErrorCode handle_volume(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    if (code == OptNotVolume) {
        s.Volume = 0;
        return kOptionTaken;
    }
    s.volume_drive.reset();
    s.Volume = 1;
    const char* value = value_of(text);
    if (!value) return kOptionTaken;
    int32_t number;
    bool word = std::strlen(value) != 1 && match(context, value, kVolumeValues, &number);
    if (context.fault) return kOptionFault;
    if (word) {
        if (number == 0) s.Volume = 0;
        return kOptionTaken;
    }
    if (!is_ascii_letter(value[0])) return ErrorCode::BadVolumeDrive;
    s.volume_drive.reset(new (std::nothrow) char[kPathMax]);
    if (!s.volume_drive) return fail(context, Fault(ErrorCode::OutOfMemory));
    std::snprintf(s.volume_drive.get(), kPathMax, "%c:\\", value[0]);
    return kOptionTaken;
}

ErrorCode handle_warning_pause(OptionContext& context, char*, uint16_t code) {
    OptionSettings& s = context.settings;
    s.Pause = code == OptWarning;
    return kOptionTaken;
}

ErrorCode handle_zipdate(OptionContext& context, char* text, uint16_t code) {
    OptionSettings& s = context.settings;
    if (code == OptNotZipDate) {
        s.ZipDate = 0;
        return kOptionTaken;
    }
    const char* value = value_of(text);
    if (!value) {
        s.ZipDate = 1;
        return kOptionTaken;
    }
    int32_t number;
    if (!match(context, value, kZipDateValues, &number)) return refused(context, ErrorCode::BadZipdate);
    s.ZipDate = number;
    return kOptionTaken;
}
