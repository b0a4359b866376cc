// The engine's progress events as the main dialog shows them, and the message pump that
// keeps the dialog responsive while the engine runs inside its command handler.
#include <cstdio>

#include "extract/progress_events.h"
#include "sfxconfig/sfx_config.h"
#include "ui/main_dialog.h"
#include "ui/main_dialog_state.h"
#include "ui/message_box.h"
#include "ui/res_string.h"
#include "ui/resource_ids.h"
#include "ui/text_format.h"
#include "engine/program_state.h"

namespace {

const char* text_of(LPARAM lparam) { return reinterpret_cast<const char*>(lparam); }

void set_text(HWND window, int id, const char* text) { SetDlgItemTextA(window, id, text); }
// The ResString temporary lives until set_text returns, and the control keeps its own copy of the
// text.
void set_string(HWND window, int id, uint32_t string_id) { set_text(window, id, ResString(string_id)); }

void on_extracted(HWND window) {
    // A test adds nothing to the extracted total. Otherwise the name is read back from the control
    // that EventFileName filled, so that event must come first; a name not found on disk leaves
    // the total unchanged.
    if (!dialog_state::test_mode) {
        char name[260];
        GetDlgItemTextA(window, IDC_PROGRESS_NAME, name, sizeof name);
        set_text(window, IDC_EXTRACTED, format_kilobytes(add_extracted_file(name)));
    }
    set_string(window, IDC_PROGRESS_LABEL, IDS_EXTRACTED);
}

void on_warning(HWND window, const char* text) {
    // Room for 4294967295, ten digits and the terminator. After the run, run_actions_after reads
    // this figure back from the control.
    char count[12];
    std::snprintf(count, sizeof count, "%lu", static_cast<unsigned long>(++dialog_state::warning_count));
    set_text(window, IDC_WARNINGS, count);
    set_string(window, IDC_PROGRESS_LABEL, IDS_WARNING);
    set_text(window, IDC_PROGRESS_MARK, "");
    set_text(window, IDC_PROGRESS_NAME, text);
    // start_run stored the flags before the engine started, and the check box is disabled during
    // the run, so the choice holds for all its warnings.
    if (sfx_config().flags() & SFX_DISPLAY_MESSAGES) show_message(text);
}

}  // namespace

void on_progress_event(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    (void)wparam;
    // The engine runs inside the dialog's command handler, so clicks and repaints get their turn
    // here. A confirmed Cancel during the run ends the process from within this call.
    pump_messages(window);
    switch (message) {
    case EventMethod: set_text(window, IDC_PROGRESS_LABEL, text_of(lparam)); break;
    case EventTesting:
        set_string(window, IDC_PROGRESS_LABEL, IDS_TESTING);
        set_text(window, IDC_PROGRESS_NAME, "");
        set_text(window, IDC_PROGRESS_MARK, "");
        break;
    case EventFileName:
        set_text(window, IDC_PROGRESS_MARK, "");
        set_text(window, IDC_PROGRESS_NAME, text_of(lparam));
        break;
    case EventSkipping:
        set_string(window, IDC_PROGRESS_LABEL, IDS_SKIPPING);
        set_text(window, IDC_PROGRESS_MARK, "");
        set_text(window, IDC_PROGRESS_NAME, text_of(lparam));
        break;
    case EventExtracted: on_extracted(window); break;
    case EventTested: set_string(window, IDC_PROGRESS_LABEL, IDS_TESTED); break;
    case EventAuthentic: set_string(window, IDC_PROGRESS_MARK, IDS_AUTHENTIC_MARK); break;
    case EventWarning: on_warning(window, text_of(lparam)); break;
    default: break;
    }
}

void pump_messages(HWND window) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && message.message != WM_QUIT) {
        // IsDialogMessageA has already dispatched what it accepts; dispatching that again would
        // handle it twice.
        if (!window || !IsDialogMessageA(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}
