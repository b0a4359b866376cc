// Start-up and teardown: the program-wide instances that the entry creates and the two
// ways they are released (after the dialog, and at process exit).
#include "engine/startup.h"

#include <cstdio>
#include <cstdlib>

#include "archive/archive_session.h"
#include "engine/front_end.h"
#include "engine/program_state.h"
#include "engine/report.h"
#include "options/option_settings.h"
#include "platform/fs.h"
#include "sfxconfig/sfx_config.h"

namespace {

void* g_instance = nullptr;
char g_module_name[fs::kPathMax] = {};
// The archive that start_engine opens when it is not the program's own file.
char g_archive_name[fs::kPathMax] = {};
bool g_teardown_unregistered = true;
TeardownHooks g_hooks;

void release_front_end() {
    delete front_end();
    set_front_end(nullptr);
}

void release_session() {
    delete archive_session();
    set_archive_session(nullptr);
}

FrontEnd* make_base_front_end() { return new (std::nothrow) FrontEnd; }

}  // namespace

void set_program_instance(void* instance) { g_instance = instance; }
void* program_instance() { return g_instance; }
bool long_names() { return fs::fs_long_names(); }
void set_teardown_hooks(const TeardownHooks& hooks) { g_hooks = hooks; }
const char* module_file_name() { return g_module_name; }

void enter_program(const ProgramEntry& entry) {
    if (fs::fs_module_file_name(g_module_name, sizeof g_module_name) == 0) g_module_name[0] = '\0';
    std::snprintf(g_archive_name, sizeof g_archive_name, "%s", entry.archive_name ? entry.archive_name : "");
    fs::fs_set_long_names(true);

    SfxConfig& config = sfx_config();
    config.load_sfx_config(g_archive_name[0] ? g_archive_name : g_module_name);

    FrontEnd* fe = (entry.make_front_end ? entry.make_front_end : make_base_front_end)();
    if (!fe) report_out_of_memory();
    set_front_end(fe);

    start_engine();

    // An archive without subdirectories has nothing to recreate.
    if (!config.archive_has_directories()) config.set_flags(config.flags() & ~SFX_RECREATE_DIRS);
    if (char* extensions = config.extension_list()) split_bar_list(extensions);
    if (char* groups = config.program_groups()) split_bar_list(groups);

    destination()[0] = '\0';
    if (entry.choose_destination) choose_destination();
}

int leave_program() {
    stop_engine();
    release_front_end();
    return 0;
}

int start_engine() {
    if (g_teardown_unregistered) {
        std::atexit(exit_teardown);
        g_teardown_unregistered = false;
    }
    if (!archive_session()) {
        auto* session = new (std::nothrow) ArchiveSession;
        if (!session) report_out_of_memory();
        set_archive_session(session);
    }
    char name[fs::kPathMax];
    if (g_archive_name[0])
        std::snprintf(name, sizeof name, "%s", g_archive_name);
    else if (fs::fs_module_file_name(name, sizeof name) == 0)
        name[0] = '\0';
    ArchiveSession* session = archive_session();
    session->set_archive_name(name);
    session->open_archive();
    session->read_end_record();
    option_settings().load_stored_settings();
    return 1;
}

void stop_engine() {
    ArchiveSession* session = archive_session();
    if (!session) return;
    option_settings().clear();
    release_front_end();
    session->close_archive();
    release_spec_lists(session->specs());
    release_session();
}

void exit_teardown() {
    if (g_hooks.close_dde) g_hooks.close_dde();
    if (front_end()) release_front_end();
    if (archive_session()) release_session();
    if (g_hooks.destroy_icon) g_hooks.destroy_icon();
}
