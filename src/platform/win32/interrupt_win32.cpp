// Removing the named file on the console's control events. The handler runs on a thread
// of its own while the main thread may still hold the file open, so the file is opened
// with delete sharing by its writer: DeleteFileA then marks it, and it goes when the
// process ends and its handles close. The handler returns FALSE, so the next handler
// (in the end the system's, which ends the process) still runs.
#include <windows.h>

#include <cstring>

#include "platform/interrupt.h"

namespace {

char g_path[MAX_PATH];
volatile LONG g_armed = 0;
volatile LONG g_held = 0;
// How long an event waits for a release, in milliseconds: the hold spans the making of
// one file.
constexpr int kHoldWaitMs = 2000;

BOOL WINAPI on_control_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        for (int waited = 0; g_held && waited < kHoldWaitMs; ++waited) Sleep(1);
        if (InterlockedExchange(&g_armed, 0)) DeleteFileA(g_path);
        break;
    default: break;
    }
    return FALSE;
}

void install_handler() {
    static bool installed = false;
    if (!installed) installed = SetConsoleCtrlHandler(on_control_event, TRUE) != 0;
}

}  // namespace

namespace con {

void remove_on_interrupt(const char* name) {
    InterlockedExchange(&g_armed, 0);
    size_t n = std::strlen(name);
    if (n >= sizeof g_path) return;
    std::memcpy(g_path, name, n + 1);
    install_handler();
    InterlockedExchange(&g_armed, 1);
}

void keep_on_interrupt() { InterlockedExchange(&g_armed, 0); }

void hold_interrupts() {
    install_handler();
    InterlockedExchange(&g_held, 1);
}

void release_interrupts() { InterlockedExchange(&g_held, 0); }

}  // namespace con
