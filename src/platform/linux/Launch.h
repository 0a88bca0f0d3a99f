// Launch.h: what the process was started with, taken before main runs.
#pragma once

#include <string>
#include <vector>

// The launch arguments, the program's own path first.
const std::vector<std::string>& LaunchArguments();

// The seam for tests: the arguments the next Run() delivers.
void SetLaunchArguments(std::vector<std::string> arguments);
