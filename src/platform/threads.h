#pragma once
// The few threading pieces the extraction's workers need: a thread that runs one
// function and is joined, a lock, and a counting semaphore with a timed wait. Built on
// pthreads and POSIX semaphores, or on the Win32 thread, critical section and
// semaphore calls; no C++ runtime threading, which would pull its support code into the
// self-extractor.
#include <cstdint>

namespace thr {

// Processors this process may run on (at least 1).
uint32_t processor_count();

class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Joins a thread still running.
    ~Thread();
    // Runs body(argument) on a new thread with a stack of stack_bytes; false when the
    // system refused.
    bool start(void (*body)(void*), void* argument, uint32_t stack_bytes);
    void join();
    bool running() const { return started_; }

private:
    // pthread_t or the thread's handle.
    uintptr_t id_ = 0;
    bool started_ = false;
    void (*body_)(void*) = nullptr;
    void* argument_ = nullptr;
    friend struct ThreadEntry;
};

class Lock {
public:
    Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock();
    void enter();
    void leave();

private:
    // Room for a pthread_mutex_t or a CRITICAL_SECTION on every target.
    alignas(8) unsigned char storage_[64];
};

class Locked {
public:
    explicit Locked(Lock& lock) : lock_(lock) { lock_.enter(); }
    ~Locked() { lock_.leave(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    Lock& lock_;
};

class Semaphore {
public:
    Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;
    ~Semaphore();
    void post();
    void wait();
    // False when milliseconds passed without a post.
    bool wait_for(uint32_t milliseconds);

private:
    // Room for a sem_t, or the semaphore's handle.
    alignas(8) unsigned char storage_[64];
};

}  // namespace thr
