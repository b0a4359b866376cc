#pragma once
// The program's message boxes and the rule that titles them, and the centring that every
// dialog does when it opens.
#include <windows.h>

// The caption store: "QVSFX(R) for Windows" until a window's title is read into it.
// With a window, its title (at most 79 characters) replaces the store's text; the store
// is returned either way.
const char* message_caption(HWND window);

// A message box with the exclamation icon and an OK button, owned by the main dialog
// while it exists (else by no window) and titled after its owner. Returns the box's
// result. The engine's messages are shown with it.
int show_message(const char* text);
int show_owned_message(HWND owner, const char* text);
// A message box with the given buttons and icon (MB_ flags), titled after its owner.
int owned_message_box(HWND owner, const char* text, UINT flags);
// A Yes/No question with the question icon; true for Yes.
bool ask_owned_question(HWND owner, const char* text);

// Moves window to the middle of the desktop, keeping its size, without repainting.
void centre_on_desktop(HWND window);
