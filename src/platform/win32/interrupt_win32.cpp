// Removing the named file on the console's control events. The handler runs on a thread
// of its own while the main thread may still hold the file open, so the file is opened
// with delete sharing by its writer: DeleteFileW then marks it, and it goes when the
// process ends and its handles close. The handler returns FALSE, so the next handler
// (in the end the system's, which ends the process) still runs. Noting them instead:
// the first Ctrl-C or Ctrl-Break is taken as handled, so the process goes on to end
// itself; for a close, log-off or shut-down, after which the system ends the process
// once the handler returns, the handler gives the program the time to do so first.
#include <windows.h>

#include "platform/interrupt.h"

namespace {

wchar_t g_path[MAX_PATH];
volatile LONG g_armed = 0;
volatile LONG g_held = 0;
// How long an event waits for a release, in milliseconds: the hold spans the making of
// one file.
constexpr int kHoldWaitMs = 2000;

// Ctrl-C, Ctrl-Break, the console's close, log-off and shut-down.
bool interrupts(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: return true;
    default: return false;
    }
}

BOOL WINAPI on_control_event(DWORD event) {
    if (interrupts(event)) {
        for (int waited = 0; g_held && waited < kHoldWaitMs; ++waited) Sleep(1);
        if (InterlockedExchange(&g_armed, 0)) DeleteFileW(g_path);
    }
    return FALSE;
}

volatile LONG g_noted = 0;
// Less than the system waits for a handler before it ends the process anyway.
constexpr DWORD kTidyWaitMs = 4000;

BOOL WINAPI on_noted_event(DWORD event) {
    if (!interrupts(event)) return FALSE;
    // The second one goes on to the next handler, which ends the process.
    if (InterlockedExchange(&g_noted, 1) != 0) return FALSE;
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    Sleep(kTidyWaitMs);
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
    if (MultiByteToWideChar(CP_UTF8, 0, name, -1, g_path, MAX_PATH) <= 0) return;
    install_handler();
    InterlockedExchange(&g_armed, 1);
}

void keep_on_interrupt() { InterlockedExchange(&g_armed, 0); }

void hold_interrupts() {
    install_handler();
    InterlockedExchange(&g_held, 1);
}

void release_interrupts() { InterlockedExchange(&g_held, 0); }

void note_interrupts() { SetConsoleCtrlHandler(on_noted_event, TRUE); }

bool interrupt_noted() { return g_noted != 0; }

void end_interrupted() { ExitProcess(STATUS_CONTROL_C_EXIT); }

}  // namespace con
