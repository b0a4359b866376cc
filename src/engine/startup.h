#pragma once
// The program's start and end, engine side. The Windows entry and the console tool both
// run the same steps up to the point where the Windows program shows its dialog:
//
//   set_message_display(...);                // how "Invalid Options!" and fatal errors show
//   set_program_instance(instance);          // Windows: the module instance; then the icon
//   enter_program(entry);                    // module name, long names, configuration,
//                                            // front end, start_engine, flag and list
//                                            // adjustments, the dialog's first directory
//   ... the dialog, or the console's run ...
//   return leave_program();                  // stop_engine, front end freed, status 0
//
// A fatal error anywhere ends the process; exit_teardown, registered with the run-time's
// at-exit list by the first start_engine, then releases what is still open.
#include <cstdint>

class ArchiveSession;
class FrontEnd;
class SfxConfig;

// The program's module instance, stored by the Windows entry (null elsewhere); resources
// and dialogs are loaded from it.
void set_program_instance(void* instance);
void* program_instance();

// The long-name switch: directory lookups report long names. Start-up turns it on and
// nothing turns it off.
bool long_names();

// What the Windows program adds to the teardown: ending the DDE conversation with the
// shell and destroying the icon it loaded. Either may be null.
struct TeardownHooks {
    void (*close_dde)() = nullptr;
    void (*destroy_icon)() = nullptr;
};
void set_teardown_hooks(const TeardownHooks& hooks);

struct ProgramEntry {
    // The archive to open and read the configuration from; null for the program's own
    // file, which is how a self-extractor runs.
    const char* archive_name = nullptr;
    // Makes the front end; a null result counts as no memory. Null: the base FrontEnd,
    // which answers every question neutrally.
    FrontEnd* (*make_front_end)() = nullptr;
    // Chooses the directory the dialog first shows (destination()). The console tool
    // leaves it: its destination is the current directory unless its options say
    // otherwise, and choosing may change the current directory.
    bool choose_destination = true;
};

// The entry's steps up to the dialog: the module file name, the long-name switch, the
// configuration (load_sfx_config), the front end, start_engine, SFX_RECREATE_DIRS cleared
// for an archive without directories, the extension and group lists split into fields,
// and the destination.
void enter_program(const ProgramEntry& entry);
// After the dialog: stop_engine and the front end freed. The exit status is 0 whatever
// the runs reported.
int leave_program();

// The program's own file name as the system reports it (empty before enter_program).
const char* module_file_name();

// Opens the archive (enter_program's, else the program's own file) and reads its
// directory, creating the ArchiveSession if there is none, then overlays the stored
// settings. Returns 1; every failure on the way ends the process.
int start_engine();
// Opens the archive that session names, answering its questions through the program's
// front end, and reads its directory; a fault ends the process. What start_engine and
// the console tool do.
void open_session(ArchiveSession& session);
// Reads the configuration block of the file path into config; a block that cannot be
// used shows "Invalid Options!".
void load_configuration(SfxConfig& config, const char* path);
// The normal teardown after the dialog: settings cleared, front end freed, archive
// closed, session released. Does nothing without a session.
void stop_engine();
// Runs at every process end: what stop_engine did not release, and the hooks.
void exit_teardown();

// The one 260-character destination buffer: the directory the dialog first shows, then
// the destination the user chose (the actions after extraction use it).
char* destination();
// Fills destination(): the configured directory (one without "X:" taken under the
// system's temporary directory), trimmed; when nothing of it exists, the directory in
// which the system makes a fresh temporary name with the prefix "SFX".
void choose_destination();
// Keeps the part of path whose directories exist, walking its separators from the left;
// the part after the last separator is never tested. Leaves the current directory at
// the deepest prefix that exists.
void trim_destination(char* path);
