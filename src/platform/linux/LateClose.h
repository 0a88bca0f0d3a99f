// LateClose.h: descriptors of replaced files, closed on a thread of their own, so that the
// writer does not wait while the file system frees their blocks.
#pragma once

// Whether the file open at `fd` is on a local disk file system (ext2 to ext4, XFS, Btrfs),
// where the last close of a file renamed over frees its blocks before it returns, and
// holding it open through the rename costs nothing else. False for -1.
bool WorthClosingLater(int fd);

// Closes `fd` soon, on the closing thread: the descriptor of a file just renamed over, whose
// last close evicts it (on ext4 its blocks are freed and, mounted with discard, discarded
// before the close returns). At most a few wait; with as many waiting, where the thread
// cannot start, or in a process forked since it started, `fd` is closed at once. The thread
// takes no signal and only closes; those still waiting when the process exits are closed
// first (the exit joins the thread). For one thread at a time, as the output file's owner
// calls it. A negative `fd` is ignored.
void CloseLater(int fd);
