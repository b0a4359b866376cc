// The hook procedure of the main dialog: one small function per message. It handles
// OK and Cancel itself, so the open-file dialog never accepts a file name.
#include "ui/main_dialog.h"

#include <commdlg.h>

#include <cstring>
#include <new>

#include "extract/archive_session.h"
#include "engine/program_state.h"
#include "extract/progress_events.h"
#include "engine/report.h"
#include "engine/startup.h"
#include "sfxconfig/sfx_config.h"
#include "ui/dialog_template.h"
#include "ui/main_dialog_state.h"
#include "ui/message_box.h"
#include "ui/resource_ids.h"
#include "ui/text_format.h"
#include "ui/viewers.h"

namespace {

// The open-file dialog tells its hook of every selection change in its lists with this
// registered message; its number is obtained once, at program start.
const UINT kSelectionChanged = RegisterWindowMessageA(LBSELCHSTRINGA);

}  // namespace

void set_main_title(HWND window) {
    if (const char* caption = sfx_config().window_caption()) {
        SetWindowTextA(window, caption);
        return;
    }
    char title[512 + fs::kPathMax];
    GetWindowTextA(window, title, 512);
    // Where the open-file dialog has put its own title on the window, the template's
    // is taken from the resource.
    char from_template[512];
    if (dialog_template_caption(static_cast<HINSTANCE>(program_instance()), IDD_MAIN, from_template,
                                sizeof from_template) &&
        std::strcmp(title, from_template) != 0)
        std::memcpy(title, from_template, sizeof from_template);
    std::strcat(title, archive_session()->name());
    SetWindowTextA(window, title);
}

namespace {

// Stretches the frame around the four figures down to the directory list's bottom, or
// to just below the "Warnings:" label if that is lower.
void fit_figures_frame(HWND window) {
    HWND list = GetDlgItem(window, IDC_DIRECTORY_LIST);
    HWND frame = GetDlgItem(window, IDC_FIGURES_FRAME);
    HWND label = GetDlgItem(window, IDC_WARNINGS_LABEL);
    if (!list || !frame || !label) return;
    RECT list_rect, frame_rect, label_rect;
    GetWindowRect(list, &list_rect);
    GetWindowRect(frame, &frame_rect);
    GetWindowRect(label, &label_rect);
    int height = list_rect.bottom - list_rect.top;
    int to_label = label_rect.bottom - frame_rect.top + 2;
    if (to_label > height) height = to_label;
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&frame_rect), 2);
    MoveWindow(frame, frame_rect.left, frame_rect.top, frame_rect.right - frame_rect.left, height, TRUE);
}

BOOL on_init_dialog(HWND window, const OPENFILENAMEA* request) {
    set_main_window(window);
    centre_on_desktop(window);
    set_main_title(window);
    fit_figures_frame(window);
    set_idle_controls(window, true);
    show_idle_line(window, true);
    SfxConfig& config = sfx_config();
    EnableWindow(GetDlgItem(window, IDC_INFORMATION), config.archive_comment(archive_session()) != nullptr);
    SetDlgItemTextA(window, IDC_REQUIRED, format_kilobytes(required_kilobytes()));
    init_option_controls(window);
    if (request && request->lCustData) update_available_space(window);
    if (const char* directory = config.default_directory()) SetDlgItemTextA(window, IDC_DESTINATION, directory);
    return TRUE;
}

void on_extract(HWND window) {
    // A text longer than a path would be cut to the name of another folder, where the
    // members would go: refused like a directory that cannot be made.
    char typed[fs::kPathMax + 4];
    if (GetDlgItemTextA(window, IDC_DESTINATION, typed, sizeof typed) >= static_cast<int>(fs::kPathMax)) {
        show_create_directory_error(window, typed);
        return;
    }
    char* destination = ::destination();
    destination[0] = '\0';
    read_destination(window, destination, fs::kPathMax);
    if (destination[1] == ':') {
        char drive[3] = {destination[0], ':', '\0'};
        if (drive[0] >= 'a' && drive[0] <= 'z') drive[0] = static_cast<char>(drive[0] - 'a' + 'A');
        SetCurrentDirectoryA(drive);
    }
    if (!SetCurrentDirectoryA(destination)) {
        if (!confirm_create_directory(window, destination)) return;
        if (!create_directory_path(destination)) {
            show_create_directory_error(window, destination);
            return;
        }
    }
    start_run(window, false);
}

void on_test(HWND window) {
    dialog_state::test_mode = true;
    start_run(window, true);
    dialog_state::test_mode = false;
}

void on_cancel(HWND window) {
    if (!confirm_exit(window)) return;
    dialog_state::cancelled = true;
    if (!IsWindowEnabled(GetDlgItem(window, IDC_EXTRACT))) {
        dialog_state::actions_allowed = false;
        if (dialog_state::engine_running) {
            // Nothing more is sent to or shown by the dialog: the process ends here,
            // deep inside the engine, with the status of an abandoned run.
            set_main_window(nullptr);
            report_fatal(ErrorCode::UserAbandoned, "");
        }
    }
    EndDialog(window, IDCANCEL);
}

void on_information(HWND window) {
    const ArchiveSession* session = archive_session();
    uint32_t length = session->archive_comment_length();
    char* text = new (std::nothrow) char[length + 1];
    if (!text) report_out_of_memory();
    std::memcpy(text, session->archive_comment(), length);
    text[length] = '\0';
    show_information(window, text);
}

BOOL on_command(HWND window, WPARAM wparam) {
    if (HIWORD(wparam) != 0) return FALSE;
    switch (LOWORD(wparam)) {
    case IDC_EXTRACT: on_extract(window); return TRUE;
    case IDC_CANCEL: on_cancel(window); return TRUE;
    case IDC_ABOUT: show_about(window); return TRUE;
    case IDC_INFORMATION: on_information(window); return TRUE;
    case IDC_TEST: on_test(window); return TRUE;
    default: return FALSE;
    }
}

BOOL on_paint(HWND window) {
    if (!IsIconic(window)) return FALSE;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    DrawIcon(dc, 0, 0, program_icon());
    EndPaint(window, &paint);
    return TRUE;
}

}  // namespace

UINT_PTR CALLBACK main_dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message >= EventFirst && message <= EventLast) {
        on_progress_event(window, message, wparam, lparam);
        return TRUE;
    }
    if (message == kSelectionChanged) {
        update_available_space(window);
        return FALSE;
    }
    switch (message) {
    case WM_INITDIALOG: return on_init_dialog(window, reinterpret_cast<const OPENFILENAMEA*>(lparam));
    case WM_COMMAND: return on_command(window, wparam);
    case WM_PAINT: return on_paint(window);
    case WM_ERASEBKGND: return IsIconic(window);
    case WM_QUERYDRAGICON: return reinterpret_cast<UINT_PTR>(program_icon());
    case WM_GETICON:
        if (!wparam) return FALSE;
        // A dialog answers through its message result; the return value says it did.
        SetWindowLongPtrA(window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(program_icon()));
        return reinterpret_cast<UINT_PTR>(program_icon());
    default: return FALSE;
    }
}
