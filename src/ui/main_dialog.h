#pragma once
// The main dialog: the system's classic open-file dialog, given template 1000 and the
// hook main_dialog_proc, which does everything except the directory and drive lists.
// One dialog carries out at most one run and then closes.
#include <windows.h>

#include <cstdint>

class SfxConfig;

// The hook: returns non-zero for what it handled.
UINT_PTR CALLBACK main_dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// --- Dialog state (one instance each, for the whole process) ---

// The dialog's window from its opening until its run has finished or was abandoned;
// null otherwise. While it is set the engine's events go to the dialog and warnings
// become events.
HWND main_window();
void set_main_window(HWND window);
// Cleared when the user confirms Cancel while a run or the actions after it are under
// way; the actions after extraction check it before each one.
bool actions_allowed();
// The user confirmed Cancel (idle, during the run or the actions after it): the
// program's exit status is then 255.
bool dialog_cancelled();
// The configured caption, or the template's title followed by the archive's name.
void set_main_title(HWND window);

// The program icon (icon resource 3): loaded at start, drawn while the dialog is
// minimised, destroyed by the teardown.
void load_program_icon(HINSTANCE instance);
HICON program_icon();
void destroy_program_icon();

// --- Parts of the dialog ---

void init_option_controls(HWND window);
void read_option_controls(HWND window);
void set_idle_controls(HWND window, bool idle);
void show_idle_line(HWND window, bool idle);
// Free space of the current drive into 1011, the current directory into 1007.
void update_available_space(HWND window);
// The K the archive's members need, rounded up.
int32_t required_kilobytes();
// Adds the on-disk size of name to the extracted total; returns the total in K, rounded
// up.
int32_t add_extracted_file(const char* name);
// The extension list for showing: the first field of each pair without its first two
// characters, ";" between them. Owned by config (its extension_display).
const char* format_extension_list(SfxConfig& config);

// Reads the destination text of 1007 into buffer, drops a final "\" (not after ":"),
// makes it a full path and writes it back. Returns buffer.
char* read_destination(HWND window, char* buffer, int capacity);
bool confirm_create_directory(HWND window, const char* path);
// Creates every missing directory of path and makes path the current directory; on
// failure path is left cut after the first directory that could not be made.
bool create_directory_path(char* path);
void show_create_directory_error(HWND window, const char* path);
bool confirm_exit(HWND window);
// Builds the option list, runs the engine and the actions after it, closes the dialog.
void start_run(HWND window, bool test);
// The option list of a run for the flags word: "-DIRECTORIES", then "-TEST", or the
// overwrite choice, then the password entry, then null. list has room for 4 entries.
void build_option_list(uint16_t flags, bool test, char* list[4]);
// The writable "-PASSWORD=" entry of the option list, reset to its placeholder.
char* password_option();

// Handles one engine event (messages 1792 to 2048) after pumping the queue.
void on_progress_event(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Dispatches every pending message, through IsDialogMessage of window when one is given.
// A WM_QUIT is taken from the queue and dropped.
void pump_messages(HWND window);
