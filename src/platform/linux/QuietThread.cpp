// QuietThread.cpp: a thread started with every signal blocked, the caller's mask kept.
#include "platform/linux/QuietThread.h"

#include <signal.h>

bool StartQuietThread(pthread_t* thread, void* (*run)(void*), void* argument, const char* name)
{
    // A new thread starts with its creator's mask.
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    const bool started = pthread_create(thread, nullptr, run, argument) == 0;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (started)
        pthread_setname_np(*thread, name);
    return started;
}
