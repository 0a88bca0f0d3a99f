// HiddenName.h: the hidden names new files are written under beside their targets, marked
// with their writer, and the removal of those a writer that no longer runs left behind.
#pragma once

#include <string>

class FileSystem;

// A fresh hidden name beside `path`: ".LEAF.MARK-XXXXXX", where MARK is this process's
// (WriterMark) and XXXXXX six random letters; ".LEAF.XXXXXX" where the process has no mark.
// The leaf is shortened so the name stays within NAME_MAX.
std::string HiddenSibling(FileSystem& files, const std::string& path);

// This process's mark, "" when /proc cannot tell it: HOST-PID-START, where HOST is 16 hex
// digits of a hash of the boot's id and the process's pid namespace (the same for every
// process that sees the same pids, different on another host or after a reboot), PID the
// process id and START its start time in clock ticks since boot (so a reused pid shows).
std::string WriterMark(FileSystem& files);

// Removes from `folder` the hidden files whose mark says a process of this host and pid
// namespace wrote them that no longer runs (its pid is gone, or belongs to a process that
// started at another time), when they are regular files the real user owns. Nothing else
// is touched: not a live writer's file, nor another host's, another pid namespace's,
// another user's, nor an unmarked one. Each folder is looked through once per process (as
// named: the folder of the target's path); nothing is done where this process has no mark.
// Failures are passed over: a stray left is only a stray.
void RemoveStrays(FileSystem& files, const std::string& folder);
