#include "engine/run_command.h"

#include "archive/archive_session.h"
#include "engine/console_hooks.h"
#include "engine/program_state.h"
#include "engine/report.h"
#include "extract/extract_run.h"
#include "options/option_parser.h"
#include "options/option_settings.h"
#include "options/spec_lists.h"

namespace {

// Turns a string list of values into file specs: a string that begins with the
// list character names a list file, read as includes or excludes; any other string is
// a file spec. The walk goes over a copy, because a list file may hold INCLUDE or
// EXCLUDE options that replace or grow the settings' list while it is walked.
void add_values(const char* values, bool exclude, SpecLists& specs) {
    if (!values) return;
    StringList walked = string_list_copy(values);
    if (!walked) report_out_of_memory();
    string_list_walk(walked.get(), [&](const char* s) {
        if (s[0] == option_settings().list_char)
            read_list_file(s + 1, exclude);
        else if (exclude)
            add_exclude_spec(specs, s);
        else
            add_include_spec(specs, s);
    });
}

}  // namespace

int run_command() {
    OptionSettings& settings = option_settings();
    if (settings.command == CommandHelp) {
        show_usage();
        end_run(run_status());
    }
    if (settings.command == CommandVersion) {
        console_print(kVersionLine);
        end_run(kVersionExitStatus);
    }
    ArchiveSession& session = *archive_session();
    SpecLists& specs = session.specs();
    add_values(settings.include_values.get(), false, specs);
    add_values(settings.exclude_values.get(), true, specs);
    if (!specs.include) add_include_spec(specs, "*.*");
    reverse_include_list(specs);
    switch (settings.command) {
    case CommandExtract:
    case CommandTest:
    case CommandPrint:
    case CommandConsole: return run_extraction(session);
    default: return 0;
    }
}
