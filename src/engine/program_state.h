#pragma once
// The program's process-wide state, all of it in one place: the instances that start-up
// creates and the teardown releases, and the seams that the front end installs. Only the
// engine's boundary (start-up, command dispatch, reporting) and the front ends above it
// reach it; the parts below the engine receive what they need as arguments.
#include "common/paths.h"
#include "engine/console_hooks.h"
#include "engine/engine_host.h"
#include "engine/front_end_seams.h"
#include "engine/startup.h"
#include "options/option_settings.h"
#include "sfxconfig/sfx_config.h"

class ArchiveSession;
class FrontEnd;
struct ExtractRun;

struct ProgramState {
    // The Windows module instance (null elsewhere); resources and dialogs come from it.
    void* instance = nullptr;
    // The program's own file name as the system reports it.
    char module_name[kPathMax] = {};
    // The archive that start_engine opens when it is not the program's own file.
    char archive_name[kPathMax] = {};
    // The one destination buffer: the directory the dialog first shows, then the
    // destination the user chose, which the actions after extraction use.
    char destination[kPathMax] = {};
    OptionSettings settings;
    SfxConfig config;
    ArchiveSession* session = nullptr;
    FrontEnd* front_end = nullptr;
    // How the engine reaches the user: composed messages, the authenticity result,
    // progress events, the console hooks; and what the program adds to the teardown.
    MessageDisplay display = nullptr;
    AuthenticDisplay authentic = nullptr;
    EventSink* sink = nullptr;
    ConsoleHooks console;
    TeardownHooks teardown;
    bool teardown_registered = false;
    // 0 when the program starts; a warning sets it to 1, a member that failed its
    // check to 2.
    int run_status = 0;
    // The run in progress (null outside run_command): an end of the process during it
    // removes the member being written.
    ExtractRun* run = nullptr;
    // Threads that decode the runs' members, as the front end asked (0: one per
    // processor; 1: the run's own thread only).
    uint32_t member_threads = 0;
    // What the reader and the runs report through: the seams above.
    EngineHost host;
};

// The one instance, constructed before main.
extern ProgramState g_program;
inline ProgramState& program() { return g_program; }

// Shorthands for the instances above.
ArchiveSession* archive_session();
void set_archive_session(ArchiveSession* session);
FrontEnd* front_end();
// The front end to ask: the program's, or the base one with its neutral answers when
// none was made.
FrontEnd& asked_front_end();
void set_front_end(FrontEnd* front_end);
OptionSettings& option_settings();
SfxConfig& sfx_config();
