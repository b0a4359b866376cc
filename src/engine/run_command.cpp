#include "engine/run_command.h"

#include <cstring>

#include "archive/archive_session.h"
#include "engine/console_hooks.h"
#include "engine/program_state.h"
#include "engine/report.h"
#include "extract/extract_run.h"
#include "options/option_settings.h"
#include "options/spec_lists.h"

namespace {

// Walks a string list; list-file names ("@name") are not read yet and are taken as
// plain specifications until the list-file reader arrives.
template <typename Add>
void walk_values(const char* values, Add add) {
    if (!values) return;
    for (const char* s = values; *s; s += std::strlen(s) + 1) add(s);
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
    walk_values(settings.include_values.get(), [&](const char* s) { add_include_spec(specs, s); });
    walk_values(settings.exclude_values.get(), [&](const char* s) { add_exclude_spec(specs, s); });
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
