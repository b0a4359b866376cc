// qvsfx.exe, the self-extractor: reads its own configuration block and archive, shows
// the main dialog, and ends with status 0 after the dialog (a fatal error ends it
// earlier with its number). The command line is not read.
#include <windows.h>
#include <commdlg.h>

#include "actions/actions.h"
#include "engine/front_end_seams.h"
#include "engine/startup.h"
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

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    set_message_display(show_engine_message_box);
    set_authentic_display(show_authentic_record);
    set_program_instance(instance);
    load_program_icon(instance);
    TeardownHooks hooks;
    hooks.destroy_icon = destroy_program_icon;
    hooks.close_dde = close_dde;
    set_teardown_hooks(hooks);

    ProgramEntry entry;
    entry.make_front_end = make_win_front_end;
    enter_program(entry);

    OPENFILENAMEA request = {};
    request.lStructSize = kRequestSize;
    request.hInstance = instance;
    request.lpstrInitialDir = destination();
    request.Flags = kRequestFlags;
    request.lCustData = 1;
    request.lpfnHook = main_dialog_proc;
    request.lpTemplateName = MAKEINTRESOURCEA(IDD_MAIN);
    GetOpenFileNameA(&request);
    return leave_program();
}
