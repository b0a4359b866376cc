// Removing the named file on SIGINT, SIGTERM or SIGHUP. The handler only calls unlink,
// which is safe inside a signal handler, then gives the signal its default action again
// and raises it, so the process ends as the signal ends it (status 128 + the number in
// a shell). Noting them instead: the handler stores the number, and the system gives
// the signal its default action back for the next one.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <string>

#include "platform/interrupt.h"
#include "platform/posix/posix_internal.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The system path, converted before it is armed: the handler cannot convert.
char g_path[PATH_MAX];
volatile sig_atomic_t g_armed = 0;
// Noted by the handler on whichever thread the system chose (a worker's too) and read by
// the run's own thread: an atomic, which a volatile sig_atomic_t is only for the thread
// that the handler interrupted.
std::atomic<int> g_noted{0};
static_assert(std::atomic<int>::is_always_lock_free, "safe inside a signal handler");

extern "C" void on_signal(int number) {
    if (g_armed) ::unlink(g_path);
    g_armed = 0;
    ::signal(number, SIG_DFL);
    ::raise(number);
}

// The signals that note_interrupts took over (not those the caller ignores).
volatile sig_atomic_t g_noting[3] = {};
static_assert(sizeof g_noting / sizeof g_noting[0] == sizeof kSignals / sizeof kSignals[0]);

// After the first, every interruption (of any of the kinds) ends the process at once:
// each gets its default action back here (sigaction may be called in a handler).
extern "C" void on_noted_signal(int number) {
    g_noted.store(number);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        if (g_noting[i]) ::sigaction(kSignals[i], &fallback, nullptr);
}

void install_handlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (int number : kSignals) sigaddset(&action.sa_mask, number);
    for (int number : kSignals) {
        // A signal that the caller chose to ignore (nohup, a shell's background job)
        // stays ignored.
        struct sigaction previous {};
        if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(number, &action, nullptr);
    }
}

}  // namespace

namespace con {

void remove_on_interrupt(const char* name) {
    g_armed = 0;
    std::string path = posix::to_system_path(name);
    if (path.size() >= sizeof g_path) return;
    std::memcpy(g_path, path.c_str(), path.size() + 1);
    install_handlers();
    g_armed = 1;
}

void keep_on_interrupt() { g_armed = 0; }

void hold_interrupts() {
    install_handlers();
    sigset_t set;
    sigemptyset(&set);
    for (int number : kSignals) sigaddset(&set, number);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

void release_interrupts() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : kSignals) sigaddset(&set, number);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void note_interrupts() {
    ::signal(SIGPIPE, SIG_IGN);
    // Without SA_RESTART: a read from the terminal that waits ends with EINTR.
    struct sigaction action {};
    action.sa_handler = on_noted_signal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        struct sigaction previous {};
        if (::sigaction(kSignals[i], nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        g_noting[i] = 1;
        ::sigaction(kSignals[i], &action, nullptr);
    }
}

bool interrupt_noted() { return g_noted.load() != 0; }

void end_interrupted() {
    int noted = g_noted.load();
    int number = noted ? noted : SIGINT;
    ::signal(number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(number);
    ::_exit(128 + number);
}

}  // namespace con
