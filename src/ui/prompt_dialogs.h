#pragma once
// Dialogs 106 and 105 and the password store they fill.
#include <windows.h>

// The password typed into dialog 105: 31 characters and a terminator.
constexpr int kPasswordStoreSize = 32;
const char* password_store();

// Runs dialog 106 with the question text; returns the ID of the button that ended it.
INT_PTR show_overwrite_dialog(HWND owner, const char* text);
// Runs dialog 105, naming the member when name is given; returns the ID of the button
// that ended it. OK leaves the typed password in the store.
INT_PTR run_password_dialog(HWND owner, const char* name);
