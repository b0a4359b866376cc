// Start-up and teardown: the program-wide instances that the entry creates and the two
// ways they are released (after the dialog, and at process exit).
#include "engine/startup.h"

#include <cstdio>
#include <cstdlib>

#include "engine/program_state.h"
#include "engine/report.h"
#include "extract/archive_session.h"
#include "extract/extract_run.h"
#include "extract/front_end.h"
#include "options/option_settings.h"
#include "platform/fs.h"
#include "sfxconfig/sfx_config.h"

namespace {

// Clearing the pointer after the delete makes a second call harmless, since deleting null does
// nothing.
void release_front_end() {
    delete front_end();
    set_front_end(nullptr);
}

void release_session() {
    delete archive_session();
    set_archive_session(nullptr);
}

// The nothrow form gives null when memory runs out, which enter_program tests and reports.
FrontEnd* make_base_front_end() { return new (std::nothrow) FrontEnd; }

}  // namespace

void set_program_instance(void* instance) { program().instance = instance; }
void* program_instance() { return program().instance; }
bool long_names() { return fs::fs_long_names(); }
void set_teardown_hooks(const TeardownHooks& hooks) { program().teardown = hooks; }
const char* module_file_name() { return program().module_name; }

void load_configuration(SfxConfig& config, const char* path) {
    if (!config.load_sfx_config(path, static_cast<ReaderHost*>(&program().host))) show_engine_message(kInvalidOptionsText);
}

void enter_program(const ProgramEntry& entry) {
    ProgramState& p = program();
    // A result of 0 means that no name was obtained; the name is then left empty.
    if (fs::fs_module_file_name(p.module_name, sizeof p.module_name) == 0) p.module_name[0] = '\0';
    std::snprintf(p.archive_name, sizeof p.archive_name, "%s", entry.archive_name ? entry.archive_name : "");
    fs::fs_set_long_names(true);

    SfxConfig& config = p.config;
    load_configuration(config, p.archive_name[0] ? p.archive_name : p.module_name);

    FrontEnd* fe = (entry.make_front_end ? entry.make_front_end : make_base_front_end)();
    if (!fe) report_out_of_memory();
    set_front_end(fe);

    // Must come before the steps below: the test for directories asks the session that
    // start_engine creates and fills.
    start_engine();

    // An archive without subdirectories has nothing to recreate.
    if (!config.archive_has_directories(archive_session())) config.set_flags(config.flags() & ~SFX_RECREATE_DIRS);
    if (char* extensions = config.extension_list()) split_bar_list(extensions);
    if (char* groups = config.program_groups()) split_bar_list(groups);

    // The destination stays empty when the entry asks for no choice.
    destination()[0] = '\0';
    if (entry.choose_destination) choose_destination();
}

int leave_program() {
    stop_engine();
    // stop_engine frees the front end too, but returns early without a session; this call covers
    // that case and otherwise finds null.
    release_front_end();
    return 0;
}

int start_engine() {
    ProgramState& p = program();
    // Registered once, however often the engine starts, and before the steps below can fail, so
    // that the teardown runs for their failures too.
    if (!p.teardown_registered) {
        std::atexit(exit_teardown);
        p.teardown_registered = true;
    }
    if (!p.session) {
        p.session = new (std::nothrow) ArchiveSession;
        if (!p.session) report_out_of_memory();
    }
    char name[kPathMax];
    // Joining with an empty second part copies the name within the limit of the buffer.
    if (p.archive_name[0])
        join_path(name, p.archive_name, "");
    else if (fs::fs_module_file_name(name, sizeof name) == 0)
        name[0] = '\0';
    p.session->set_archive_name(name);
    open_session(*p.session);
    p.settings.load_stored_settings();
    return 1;
}

void open_session(ArchiveSession& session) {
    // Set before the archive is opened, so that questions and warnings raised while opening or
    // reading have somewhere to go.
    session.set_host(&program().host);
    end_on_fault(session.open_archive());
    end_on_fault(session.read_end_record());
}

void stop_engine() {
    ArchiveSession* session = archive_session();
    if (!session) return;
    option_settings().clear();
    release_front_end();
    // The archive and the spec lists are reached through the session, so both are released before
    // it is deleted.
    session->close_archive();
    release_spec_lists(session->specs());
    release_session();
}

// After stop_engine the front end and session pointers are null, so only the hooks are left to
// run. std::exit does not unwind the stack, so a run that was cut short inside run_command still
// exists here.
void exit_teardown() {
    // A run cut short (Cancel, a fatal error) leaves no partly written member behind.
    if (ExtractRun* run = program().run) {
        // Cleared before the output is discarded, so the program state no longer names a run that
        // is being given up.
        program().run = nullptr;
        discard_partial_output(*run);
    }
    const TeardownHooks& hooks = program().teardown;
    if (hooks.close_dde) hooks.close_dde();
    if (front_end()) release_front_end();
    if (archive_session()) release_session();
    if (hooks.destroy_icon) hooks.destroy_icon();
}
