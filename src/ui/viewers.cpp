/*
 * Shows the text viewer and the About box as modal dialogs. The show functions pass their data
 * through DialogBoxParamA to a dialog procedure, which fills the controls on WM_INITDIALOG; a
 * button click then ends the dialog. The two viewer procedures share one template but differ in
 * ownership: the information text is freed by its procedure, while the details record is only
 * read.
 */
#include "ui/viewers.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "engine/report.h"
#include "engine/startup.h"
#include "ui/fixed_texts.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "ui/res_string.h"
#include "ui/resource_ids.h"

namespace {

// The edit control selects its whole text when it takes the focus; the comment viewer
// keeps nothing selected, the details viewer everything.
constexpr WPARAM kNoSelection = static_cast<WPARAM>(-1);
// EM_SETSEL stops at the end of the text, so an end position past it selects everything in a text
// of up to 65535 characters.
constexpr LPARAM kWholeText = 65535;

HINSTANCE instance() { return static_cast<HINSTANCE>(program_instance()); }

LRESULT send_to_text(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return SendDlgItemMessageA(dialog, IDC_VIEWER_TEXT, message, wparam, lparam);
}

// What every dialog here does with WM_COMMAND: a button ends it with its ID.
bool ended_by_command(HWND dialog, WPARAM wparam) {
    // EN_SETFOCUS has a nonzero code, so it is refused here and the viewer procedures can still
    // handle it.
    if (HIWORD(wparam) != 0) return false;
    EndDialog(dialog, LOWORD(wparam));
    return true;
}

// A string-table format filled with the arguments, in a new text; no memory ends the
// process.
std::unique_ptr<char[]> compose(uint32_t format_id, const char* first, const char* second) {
    ResString format(format_id);
    // The format's own "%s" marks are counted though they vanish, so the sum is enough for a
    // format with two of them: "A %s B %s" with texts of 3 and 4 characters reserves 17 and needs
    // 13.
    size_t size = std::strlen(format) + std::strlen(first) + std::strlen(second) + 1;
    std::unique_ptr<char[]> text(new (std::nothrow) char[size]);
    if (!text) report_out_of_memory();
    std::snprintf(text.get(), size, format, first, second);
    return text;
}

}  // namespace

INT_PTR CALLBACK information_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        centre_on_desktop(dialog);
        SetWindowTextA(dialog, message_caption(main_window()));
        if (char* text = reinterpret_cast<char*>(lparam)) {
            SetDlgItemTextA(dialog, IDC_VIEWER_TEXT, text);
            // The edit control keeps its own copy, so the text can go now. It must come from
            // new[], and the caller must not use it after the dialog has opened.
            delete[] text;
            send_to_text(dialog, EM_SETSEL, kNoSelection, 0);
        }
        return TRUE;
    case WM_COMMAND:
        if (ended_by_command(dialog, wparam)) return TRUE;
        // Taking the focus selects the text again, so the selection made on WM_INITDIALOG is not
        // enough and is repeated at each focus change.
        if (HIWORD(wparam) == EN_SETFOCUS) send_to_text(dialog, EM_SETSEL, kNoSelection, 0);
        return FALSE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK details_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        centre_on_desktop(dialog);
        if (const auto* record = reinterpret_cast<const DetailsRecord*>(lparam)) {
            SetWindowTextA(dialog, record->title);
            // The first text, a line break, the second text.
            SetDlgItemTextA(dialog, IDC_VIEWER_TEXT, record->second);
            // The control is filled from the back: an empty selection at 0 makes EM_REPLACESEL
            // insert in front of what is there, so no joined buffer is needed.
            send_to_text(dialog, EM_SETSEL, 0, 0);
            send_to_text(dialog, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\r\n"));
            // The insertion left the caret behind the line break. Back at 0, the first text lands
            // ahead of it: "B", then a break and "B", then "A", the break and "B".
            send_to_text(dialog, EM_SETSEL, 0, 0);
            send_to_text(dialog, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(record->first));
            send_to_text(dialog, EM_SETSEL, 0, kWholeText);
        }
        return TRUE;
    case WM_COMMAND:
        if (ended_by_command(dialog, wparam)) return TRUE;
        if (HIWORD(wparam) == EN_SETFOCUS) send_to_text(dialog, EM_SETSEL, 0, kWholeText);
        return FALSE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK about_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        centre_on_desktop(dialog);
        SetDlgItemTextA(dialog, IDC_ABOUT_LINE, about_line_text());
        SetDlgItemTextA(dialog, IDC_ABOUT_TEXT, about_body_text());
        return TRUE;
    case WM_COMMAND: return ended_by_command(dialog, wparam);
    default: return FALSE;
    }
}

void show_information(HWND owner, char* text) {
    DialogBoxParamA(instance(), MAKEINTRESOURCEA(IDD_VIEWER), owner, information_dialog_proc,
                    reinterpret_cast<LPARAM>(text));
}

void show_about(HWND owner) {
    DialogBoxParamA(instance(), MAKEINTRESOURCEA(IDD_ABOUT), owner, about_dialog_proc, 0);
}

void show_authentic_record(const char* code, const char* owner_text, const char* details) {
    if (!*details) {
        // The composed text is a temporary that lives until the end of this statement, thus until
        // the message box has closed.
        show_message(compose(IDS_AUTHENTIC_TEXT, code, owner_text).get());
        return;
    }
    std::unique_ptr<char[]> title = compose(IDS_AUTHENTIC_TITLE, code, owner_text);
    // The record only borrows its three pointers. title and record are locals, which is enough
    // because DialogBoxParamA returns only after the dialog has ended.
    DetailsRecord record{title.get(), owner_text, details};
    DialogBoxParamA(instance(), MAKEINTRESOURCEA(IDD_VIEWER), main_window(), details_dialog_proc,
                    reinterpret_cast<LPARAM>(&record));
}
