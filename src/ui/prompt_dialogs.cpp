// Dialog 106, the overwrite question, and dialog 105, the password question.
#include "ui/prompt_dialogs.h"

#include "engine/startup.h"
#include "ui/main_dialog.h"
#include "ui/message_box.h"
#include "ui/resource_ids.h"

namespace {

// Filled only when OK ends the password dialog. Any other button leaves the previous password
// here, so the dialog's result must be checked before the store is read.
char g_password_store[kPasswordStoreSize] = {};

HINSTANCE instance() { return static_cast<HINSTANCE>(program_instance()); }

INT_PTR CALLBACK overwrite_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        centre_on_desktop(dialog);
        SetWindowTextA(dialog, message_caption(main_window()));
        SetDlgItemTextA(dialog, IDC_QUESTION_TEXT, reinterpret_cast<const char*>(lparam));
        return TRUE;
    case WM_COMMAND:
        // The high word is 0 for a button click. Esc arrives the same way with ID 2, which is none
        // of the answer buttons, so the caller must expect that result too.
        if (HIWORD(wparam) != 0) return FALSE;
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK password_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        centre_on_desktop(dialog);
        // Without a name the control keeps the text of its template.
        if (lparam) SetDlgItemTextA(dialog, IDC_PASSWORD_NAME, reinterpret_cast<const char*>(lparam));
        SetDlgItemTextA(dialog, IDC_PASSWORD_EDIT, "");
        return TRUE;
    case WM_COMMAND:
        // The edit control reports its changes and focus moves through WM_COMMAND too, with a
        // nonzero high word; without this test the first typed character would end the dialog.
        if (HIWORD(wparam) != 0) return FALSE;
        // The text is copied while the edit control still exists; input beyond 31 characters is
        // cut.
        if (LOWORD(wparam) == IDC_PASSWORD_OK)
            GetDlgItemTextA(dialog, IDC_PASSWORD_EDIT, g_password_store, sizeof g_password_store);
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

const char* password_store() { return g_password_store; }

INT_PTR show_overwrite_dialog(HWND owner, const char* text) {
    return DialogBoxParamA(instance(), MAKEINTRESOURCEA(IDD_OVERWRITE), owner, overwrite_dialog_proc,
                           reinterpret_cast<LPARAM>(text));
}

INT_PTR run_password_dialog(HWND owner, const char* name) {
    return DialogBoxParamA(instance(), MAKEINTRESOURCEA(IDD_PASSWORD), owner, password_dialog_proc,
                           reinterpret_cast<LPARAM>(name));
}
