// Launch.h: what the process was started with, taken before main runs.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/Message.h"

// The launch arguments, the program's own path first: the process's own argv, not a copy,
// so that a batch of many entries costs no memory beyond what the kernel handed over.
// After the last comes a null pointer, as after argv's.
std::span<char*> LaunchArguments();

// The B_ARGV_RECEIVED that stands for the launch's own arguments, which stay in
// LaunchArguments() rather than in the message, and whether `message` is one.
BMessage LaunchMessage();
bool IsLaunchMessage(const BMessage& message);

// The seam for tests: the arguments the next Run() delivers.
void SetLaunchArguments(std::vector<std::string> arguments);
