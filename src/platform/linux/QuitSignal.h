// QuitSignal.h: whether a quit signal has come, for the backend's own waits.
#pragma once

// True once a quit signal (SIGINT, SIGTERM, SIGHUP) has come while an application catches
// them, until its loop takes the request: a wait inside the backend that could outlast the
// quitting bound (the display's answer) gives up then. Always false without an application.
bool QuitSignalPending();
