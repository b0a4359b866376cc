// Walking the option list.
#include "options/option_parser.h"

#include "archive/zip_reader.h"
#include "options/list_file.h"
#include "options/option_settings.h"
#include "options/option_table.h"
#include "options/spec_lists.h"

bool is_option_char(const OptionSettings& s, char c) { return c && (c == s.option_char || c == s.alt_option_char); }

bool is_list_char(const OptionSettings& s, char c) { return c && c == s.list_char; }

bool command_needs_archive(int32_t command) { return command != CommandHelp && command != CommandVersion; }

// The handler's result has three readings: taken, a fault already left in the context, or a bare
// number that is paired here with the whole option text.
Fault apply_option(OptionContext& context, char* text) {
    KeywordMatch match = match_keyword(text);
    if (match.result == KeywordMatch::NotFound) return Fault(ErrorCode::UnknownOption, text);
    // "M" fits MASK and MORE equally well and ends here, while "MA" selects MASK.
    if (match.result == KeywordMatch::Ambiguous) return Fault(ErrorCode::AmbiguousOption, text);
    // Cleared first so that a fault kept from an earlier option cannot be returned for this one.
    context.fault = Fault();
    ErrorCode result = match.entry->handler(context, text, match.entry->code);
    if (result == kOptionTaken) return Fault();
    if (result == kOptionFault) return context.fault;
    return Fault(result, text);
}

Fault take_plain_string(OptionContext& context, const char* text) {
    if (!context.archive.given_name()[0]) {
        context.archive.set_archive_name(text);
        return Fault();
    }
    return add_include_spec(context.specs, text) ? Fault() : Fault(ErrorCode::OutOfMemory);
}

// The option character is tested before the list character, so if both are the same
// character the string is an option.
Fault parse_options(OptionContext& context, char* const* list) {
    // A reference, so an option that changes the option or list character affects how the next
    // string is read.
    const OptionSettings& settings = context.settings;
    for (; *list; ++list) {
        char* s = *list;
        Fault fault;
        // With "-" as the option character, "--MORE" is passed on as "-MORE" and matches the
        // negated row.
        if (is_option_char(settings, s[0]))
            fault = apply_option(context, s + 1);
        else if (is_list_char(settings, s[0]))
            fault = read_list_file(context, s + 1, false);
        else
            fault = take_plain_string(context, s);
        if (fault) return fault;
    }
    // Tested after the whole list, since the archive name or the command may come last.
    if (!context.archive.given_name()[0] && command_needs_archive(settings.command))
        return Fault::with_usage(ErrorCode::NoArchiveNamed);
    return Fault();
}
