// QuietThread.h: the backend's own threads, which take no signal.
#pragma once

#include <pthread.h>

// Starts `run(argument)` on a new thread named `name` (as ps and /proc show it), with every
// signal blocked in it, so that the quit signals reach the loop's thread alone. False where
// the thread could not start.
bool StartQuietThread(pthread_t* thread, void* (*run)(void*), void* argument, const char* name);
