// Threads, locks and semaphores on the Win32 calls (present since Windows 2000).
#include <windows.h>

#include "platform/threads.h"

namespace thr {

namespace {

CRITICAL_SECTION* section_of(unsigned char* storage) { return reinterpret_cast<CRITICAL_SECTION*>(storage); }
// Returns a reference, so the constructor can store the new handle in the raw bytes through it.
HANDLE& handle_of(unsigned char* storage) { return *reinterpret_cast<HANDLE*>(storage); }

}  // namespace

struct ThreadEntry {
    // A new thread's stack is aligned for 4 bytes only; the SSE code (the folding
    // CRC-32) keeps 16-byte values on it, so the entry aligns it.
    __attribute__((force_align_arg_pointer)) static DWORD WINAPI run(void* self) {
        Thread* t = static_cast<Thread*>(self);
        t->body_(t->argument_);
        return 0;
    }
};

uint32_t processor_count() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

// Blocks until the body returns, because the running thread still uses this object.
Thread::~Thread() { join(); }

bool Thread::start(void (*body)(void*), void* argument, uint32_t stack_bytes) {
    // Both fields are set before CreateThread, since the new thread may read them at once through
    // the pointer to this object.
    body_ = body;
    argument_ = argument;
    // The flag makes stack_bytes the reserved address space, not memory committed up front; 0
    // takes the program's default.
    HANDLE h = CreateThread(nullptr, stack_bytes, ThreadEntry::run, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!h) return false;
    id_ = reinterpret_cast<uintptr_t>(h);
    started_ = true;
    return true;
}

// Clearing started_ makes a second join, or the destructor after an explicit one, return at once,
// so the handle is closed only once.
void Thread::join() {
    if (!started_) return;
    HANDLE h = reinterpret_cast<HANDLE>(id_);
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    started_ = false;
}

static_assert(sizeof(CRITICAL_SECTION) <= 64, "the lock's storage holds a critical section");

Lock::Lock() { InitializeCriticalSection(section_of(storage_)); }
Lock::~Lock() { DeleteCriticalSection(section_of(storage_)); }
// The owning thread may enter again without blocking, but must then leave as many times.
void Lock::enter() { EnterCriticalSection(section_of(storage_)); }
void Lock::leave() { LeaveCriticalSection(section_of(storage_)); }

// The count starts at 0, so a wait blocks until the first post; posts made before a wait are kept.
Semaphore::Semaphore() { handle_of(storage_) = CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr); }
Semaphore::~Semaphore() {
    if (handle_of(storage_)) CloseHandle(handle_of(storage_));
}
void Semaphore::post() { ReleaseSemaphore(handle_of(storage_), 1, nullptr); }
void Semaphore::wait() { WaitForSingleObject(handle_of(storage_), INFINITE); }
// False when the time runs out with no post taken; 0 milliseconds tests without blocking.
bool Semaphore::wait_for(uint32_t milliseconds) {
    return WaitForSingleObject(handle_of(storage_), milliseconds) == WAIT_OBJECT_0;
}

}  // namespace thr
