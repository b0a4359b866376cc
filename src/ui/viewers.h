#pragma once
// Dialog 104, the read-only text viewer, in its two uses (the archive comment and the
// details of an authenticity record), and dialog 100, the About box.
#include <windows.h>

// The viewer's initial record for the authenticity details; it stays the caller's.
struct DetailsRecord {
    const char* title;
    const char* first;
    const char* second;
};

INT_PTR CALLBACK information_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK details_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK about_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Shows text (new[], taken over and freed) in the viewer, owned by owner.
void show_information(HWND owner, char* text);
void show_about(HWND owner);
// The engine's display of a verified authenticity record: a message box with the code
// line and the owner text, or, when there are details, the viewer titled with the code.
void show_authentic_record(const char* code, const char* owner_text, const char* details);
