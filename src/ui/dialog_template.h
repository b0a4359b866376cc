#pragma once
// Reading a dialog template resource itself.
#include <windows.h>

// The caption of dialog resource id of instance, as ANSI text in out (capacity
// characters); false, and out empty, when the template is missing or malformed.
bool dialog_template_caption(HINSTANCE instance, int id, char* out, int capacity);
