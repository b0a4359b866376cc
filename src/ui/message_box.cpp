/*
 * Titles message boxes after their owner window and centres dialogs. The show and ask helpers all
 * end in owned_message_box, which reads the owner's title into one shared caption store, so a box
 * without an owner carries the text stored last.
 */
#include "ui/message_box.h"

#include "ui/main_dialog.h"

namespace {

// 79 characters and a terminator.
char g_caption[80] = "QVSFX\xC2\xAE for Windows";

}  // namespace

const char* message_caption(HWND window) {
    if (window) GetWindowTextA(window, g_caption, sizeof g_caption);
    return g_caption;
}

int owned_message_box(HWND owner, const char* text, UINT flags) {
    return MessageBoxA(owner, text, message_caption(owner), flags);
}

int show_owned_message(HWND owner, const char* text) {
    return owned_message_box(owner, text, MB_OK | MB_ICONEXCLAMATION);
}

int show_message(const char* text) { return show_owned_message(main_window(), text); }

bool ask_owned_question(HWND owner, const char* text) {
    return owned_message_box(owner, text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void centre_on_desktop(HWND window) {
    RECT desktop, own;
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(window, &own);
    int w = own.right - own.left;
    int h = own.bottom - own.top;
    // Each origin is the sum of the opposite edges less the size, halved: a desktop from 0 to 1920
    // and a window 400 wide give x = 760.
    MoveWindow(window, (desktop.left + desktop.right - w) / 2, (desktop.top + desktop.bottom - h) / 2, w, h, FALSE);
}
