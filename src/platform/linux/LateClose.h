// LateClose.h: descriptors of replaced files, closed on a thread of their own, so that the
// writer does not wait while the file system frees their blocks.
#pragma once

// Closes `fd` soon, on the closing thread: the descriptor of a file just renamed over, whose
// last close evicts it (on ext4 its blocks are freed and, mounted with discard, discarded
// before the close returns). At most a few wait; with as many waiting, or where the thread
// cannot start, `fd` is closed at once. The thread takes no signal and only closes; those
// still waiting when the process ends close with it. A negative `fd` is ignored.
void CloseLater(int fd);
