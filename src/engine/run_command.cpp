#include "engine/run_command.h"

#include "engine/console_hooks.h"
#include "engine/program_state.h"
#include "engine/report.h"
#include "extract/archive_session.h"
#include "extract/extract_run.h"
#include "extract/front_end.h"
#include "options/option_parser.h"
#include "options/option_settings.h"
#include "options/spec_lists.h"

namespace {

OptionContext program_options() {
    ArchiveSession& session = *archive_session();
    return OptionContext{option_settings(), session, session.specs()};
}

// Turns a string list of values into file specs: a string that begins with the
// list character names a list file, read as includes or excludes; any other string is
// a file spec. The walk goes over a copy, because a list file may hold INCLUDE or
// EXCLUDE options that replace or grow the settings' list while it is walked.
Fault add_values(OptionContext& context, const char* values, bool exclude) {
    if (!values) return Fault();
    StringList walked = string_list_copy(values);
    if (!walked) return Fault(ErrorCode::OutOfMemory);
    Fault fault;
    string_list_walk(walked.get(), [&](const char* s) {
        if (fault) return;
        if (is_list_char(context.settings, s[0]))
            fault = read_list_file(context, s + 1, exclude);
        else if (!(exclude ? add_exclude_spec(context.specs, s) : add_include_spec(context.specs, s)))
            fault = Fault(ErrorCode::OutOfMemory);
    });
    return fault;
}

}  // namespace

void parse_option_list(char* const* list) {
    OptionContext context = program_options();
    end_on_fault(parse_options(context, list));
}

void set_member_threads(uint32_t count) { program().member_threads = count; }

uint32_t member_thread_count(const char* text) {
    uint32_t n = 0;
    int digits = 0;
    for (; *text >= '0' && *text <= '9' && digits < 4; ++text, ++digits) n = n * 10 + static_cast<uint32_t>(*text - '0');
    return *text == '\0' && digits > 0 && digits < 4 && n > 0 ? n : 0;
}

int run_command(const char* destination) {
    OptionSettings& settings = option_settings();
    if (settings.command == CommandHelp) {
        show_usage();
        end_run(run_status());
    }
    if (settings.command == CommandVersion) {
        console_print(kVersionLine);
        end_run(kVersionExitStatus);
    }
    OptionContext context = program_options();
    SpecLists& specs = context.specs;
    end_on_fault(add_values(context, settings.include_values.get(), false));
    end_on_fault(add_values(context, settings.exclude_values.get(), true));
    if (!specs.include && !add_include_spec(specs, "*.*")) report_out_of_memory();
    reverse_include_list(specs);
    switch (settings.command) {
    case CommandExtract:
    case CommandTest:
    case CommandPrint:
    case CommandConsole: {
        ExtractRun run(RunContext{*archive_session(), settings, asked_front_end(), program().host, destination,
                                  program().member_threads});
        program().run = &run;
        end_on_fault(run_extraction(run));
        program().run = nullptr;
        return run.good_count;
    }
    default: return 0;
    }
}
