// PointTool.h: what the point file tools share: their input, their output and their errors.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/SupportDefs.h"
#include "point/PointFileReader.h"

// Loads the point file that `argument` names, a path or a URI, into `points`, and sets
// `path` to its local path. On failure `error` says why in one line, naming the
// argument, and the result is false.
bool LoadPoints(const char* argument, PointCloud& points, std::string& path, std::string& error);

// Writes `output` whole through `write`, or leaves what was there; on failure (of
// `write`, or of the file) `error` says why.
bool WriteOutput(const char* output, const std::function<status_t(std::FILE*)>& write,
                 std::string& error);

// Prints "PROGRAM: MESSAGE" as one line on standard error; returns the exit status 1.
int Fail(const char* program, const std::string& message);
