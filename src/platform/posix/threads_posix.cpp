// Threads, locks and semaphores on pthreads and POSIX semaphores.
#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include "platform/threads.h"

namespace thr {

namespace {

pthread_mutex_t* mutex_of(unsigned char* storage) { return reinterpret_cast<pthread_mutex_t*>(storage); }
sem_t* semaphore_of(unsigned char* storage) { return reinterpret_cast<sem_t*>(storage); }

}  // namespace

struct ThreadEntry {
    // pthread_create passes one pointer, so it carries the Thread itself, which must stay in place
    // until the joined thread has finished.
    static void* run(void* self) {
        Thread* t = static_cast<Thread*>(self);
        t->body_(t->argument_);
        return nullptr;
    }
};

uint32_t processor_count() {
    // The affinity mask counts what this process may use: pinned to 2 of 8 processors, it gets 2.
    // The online count serves only when the mask cannot be read.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<uint32_t>(n);
    }
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<uint32_t>(n) : 1;
}

Thread::~Thread() { join(); }

bool Thread::start(void (*body)(void*), void* argument, uint32_t stack_bytes) {
    // Stored before the thread is created, since it may read both fields at once.
    body_ = body;
    argument_ = argument;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t id;
    int r = pthread_create(&id, &attributes, ThreadEntry::run, this);
    pthread_attr_destroy(&attributes);
    if (r != 0) return false;
    id_ = static_cast<uintptr_t>(id);
    started_ = true;
    return true;
}

void Thread::join() {
    if (!started_) return;
    pthread_join(static_cast<pthread_t>(id_), nullptr);
    // Makes a second join, such as the destructor's after an explicit one, return at once; a
    // pthread may be joined only once.
    started_ = false;
}

static_assert(sizeof(pthread_mutex_t) <= 64, "the lock's storage holds a mutex");
static_assert(sizeof(sem_t) <= 64, "the semaphore's storage holds a sem_t");

Lock::Lock() { pthread_mutex_init(mutex_of(storage_), nullptr); }
Lock::~Lock() { pthread_mutex_destroy(mutex_of(storage_)); }
void Lock::enter() { pthread_mutex_lock(mutex_of(storage_)); }
void Lock::leave() { pthread_mutex_unlock(mutex_of(storage_)); }

// Shared among this process's threads only, and starting at 0, so a wait blocks until a post.
Semaphore::Semaphore() { sem_init(semaphore_of(storage_), 0, 0); }
Semaphore::~Semaphore() { sem_destroy(semaphore_of(storage_)); }
void Semaphore::post() { sem_post(semaphore_of(storage_)); }

void Semaphore::wait() {
    // A signal handler can interrupt the wait without a post having been taken; only that case is
    // retried.
    while (sem_wait(semaphore_of(storage_)) != 0 && errno == EINTR) {
    }
}

bool Semaphore::wait_for(uint32_t milliseconds) {
    timespec until;
    // sem_timedwait wants an absolute time on this clock, so retries after a signal do not
    // lengthen the wait. For 2500 ms at 10.7 s, the sums are 12 s and 1200000000 ns, carried to 13
    // s and 200000000 ns.
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += milliseconds / 1000;
    until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    for (;;) {
        if (sem_timedwait(semaphore_of(storage_), &until) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace thr
