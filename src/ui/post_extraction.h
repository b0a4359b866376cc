#pragma once
// The sequence after a run: the summary, then the program groups, the extensions and the
// program to start, as the configuration offers and the user left checked. Called once,
// after the engine's run returned, while the main-window handle is still set.
#include <windows.h>

void run_post_extraction(HWND window, bool test);
