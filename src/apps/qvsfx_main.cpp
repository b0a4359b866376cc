// qvsfx.exe, the self-extractor: reads its own configuration block and archive and, with
// no arguments, shows the main dialog (a fatal error ends it earlier with its number).
// With switches (/silent, /passive, /dest=DIR, ...; /? lists them) it runs without the
// dialog's questions; a block with the bootstrapper flag makes it extract into a fresh
// temporary folder, run the configured command there and end with its status.
#include <windows.h>
#include <commdlg.h>

#include <cstdlib>

#include "actions/actions.h"
#include "apps/sfx/switches.h"
#include "apps/sfx/unattended.h"
#include "engine/front_end_seams.h"
#include "engine/report.h"
#include "engine/program_state.h"
#include "engine/startup.h"
#include "sfxconfig/sfx_config.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "ui/resource_ids.h"
#include "ui/viewers.h"
#include "ui/win_front_end.h"

namespace {

void show_engine_message_box(const char* text) { show_message(text); }

// The open-file dialog in its classic form (no OFN_EXPLORER), driven by template 1000
// and its hook. The record has the size of its first version (76 bytes), which the
// classic dialog takes.
constexpr DWORD kRequestSize = 76;
constexpr DWORD kRequestFlags = OFN_LONGNAMES | OFN_NOVALIDATE | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
static_assert(kRequestFlags == 0x200164);

SfxSwitches g_switches;

bool bootstrapping() { return sfx_config().flags() & SFX_TEMP_RUN; }

// The dialog's questions without switches; none with them, or in the bootstrapper.
FrontEnd* make_front_end() {
    return g_switches.any || bootstrapping() ? make_unattended_front_end() : make_win_front_end();
}

// The dialog, as the program always showed it; the exit status tells how its run went.
int run_dialog(HINSTANCE instance) {
    expand_configured_destination();
    choose_destination();
    OPENFILENAMEA request = {};
    request.lStructSize = kRequestSize;
    request.hInstance = instance;
    request.lpstrInitialDir = destination();
    request.Flags = kRequestFlags;
    request.lCustData = 1;
    request.lpfnHook = main_dialog_proc;
    request.lpTemplateName = MAKEINTRESOURCEA(IDD_MAIN);
    GetOpenFileNameA(&request);
    return dialog_cancelled() ? static_cast<int>(ErrorCode::UserAbandoned) : run_status();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Registered before the engine's teardown, so that it runs after it, when the
    // member being written is closed.
    std::atexit(remove_bootstrap_folder);
    set_message_display(show_engine_message_box);
    set_authentic_display(show_authentic_record);
    set_program_instance(instance);
    load_program_icon(instance);
    TeardownHooks hooks;
    hooks.destroy_icon = destroy_program_icon;
    hooks.close_dde = close_dde;
    set_teardown_hooks(hooks);

    parse_switches(GetCommandLineA(), g_switches);
    if (g_switches.help || g_switches.unknown[0]) return show_switches_usage(g_switches);
    if (g_switches.any) start_unattended_reporting(g_switches);

    ProgramEntry entry;
    entry.make_front_end = make_front_end;
    entry.choose_destination = false;
    enter_program(entry);

    int status;
    if (bootstrapping())
        status = run_bootstrapper(g_switches);
    else if (g_switches.any)
        status = run_unattended(g_switches);
    else
        status = run_dialog(instance);
    leave_program();
    return status;
}
