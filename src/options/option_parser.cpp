// Walking the option list.
#include "options/option_parser.h"

#include "archive/archive_session.h"
#include "engine/program_state.h"
#include "engine/report.h"
#include "options/list_file.h"
#include "options/option_settings.h"
#include "options/option_table.h"
#include "options/spec_lists.h"

bool is_option_char(char c) {
    const OptionSettings& s = option_settings();
    return c == s.option_char || c == s.alt_option_char;
}

bool command_needs_archive(int32_t command) { return command != CommandHelp && command != CommandVersion; }

ErrorCode apply_option(char* text) {
    KeywordMatch match = match_keyword(text);
    if (match.result == KeywordMatch::NotFound) return ErrorCode::UnknownOption;
    if (match.result == KeywordMatch::Ambiguous) return ErrorCode::AmbiguousOption;
    return match.entry->handler(option_settings(), text, match.entry->code);
}

void apply_option_or_fail(char* text) {
    ErrorCode result = apply_option(text);
    if (result != kOptionTaken) report_fatal(result, text);
}

void take_plain_string(const char* text) {
    ArchiveSession& session = *archive_session();
    if (!session.given_name()[0])
        session.set_archive_name(text);
    else
        add_include_spec(session.specs(), text);
}

// The option character is tested before the list character, so if both are the same
// character the string is an option.
void parse_option_list(char* const* list) {
    for (; *list; ++list) {
        char* s = *list;
        if (is_option_char(s[0]))
            apply_option_or_fail(s + 1);
        else if (s[0] == option_settings().list_char)
            read_list_file(s + 1, false);
        else
            take_plain_string(s);
    }
    if (!archive_session()->given_name()[0] && command_needs_archive(option_settings().command))
        report_fatal_usage(ErrorCode::NoArchiveNamed, "");
}
