// PointTool.h: what the point file tools share: their input, their output and their errors.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/SupportDefs.h"
#include "point/PointFileReader.h"

// What a point file tool says about itself on its command line.
struct ToolInfo {
    const char* program;        // its name, which opens each of its messages
    const char* usage;          // its synopsis
    const char* help;           // what --help prints after the synopsis
    const char* value_options;  // the letters of its options that take a value
};

// A command line as the tools read it: options (anywhere before "--"), then operands.
struct ToolArguments {
    std::vector<std::string> operands;
    std::map<char, std::string> values;  // by option letter, the last one given
};

// Prepares the process (PrepareToolProcess), then reads `argv` into `arguments`. "--help" prints the synopsis and help on standard output
// and "--version" the program and version, each giving exit status 0; an unknown option,
// or one without its value, prints one line on standard error and gives 2. Returns -1
// when the tool is to go on with `arguments`, else the exit status to end with.
int ReadArguments(const ToolInfo& tool, int argc, char** argv, ToolArguments& arguments);

// Prints "PROGRAM: MESSAGE" as one line on standard error; returns the exit status 2 of a
// command line the tool cannot take.
int CommandLineError(const ToolInfo& tool, const std::string& message);

// CommandLineError with the synopsis, for operands the tool cannot take.
int UsageError(const ToolInfo& tool);

// A point file loaded, and where from.
struct LoadedPoints {
    PointCloud points;
    std::string path;     // its local path
    mode_t allowed = 0;   // the permission bits an output made of it may have (OutputAllowed)
};

// The permission bits an output drawn from a file of `permissions` may have: the owner's,
// and only those of the group's and others' the file has, so that nobody may read the
// output who may not read the file (as cp keeps a source's mode).
mode_t OutputAllowed(mode_t permissions);

// Loads the point file that `argument` names, a path or a URI, into `loaded`. On failure
// `error` says why in one line, naming the argument, and the result is false.
bool LoadPoints(const char* argument, LoadedPoints& loaded, std::string& error);

// How an output is written: replaced only once whole (what was at its name stays on any
// failure), or written into the very file at its name (for a caller that reads it back
// through its own handle; on failure it is left empty, or removed when it was not there).
enum class OutputWay { kReplace, kInPlace };

// Writes `output` through `write` the given way, with none of the permission bits outside
// `allowed`, whether it is new or replaces (or is written into) an earlier file; on
// failure (of `write`, or of the file) `error` says why.
bool WriteOutput(const char* output, OutputWay way, mode_t allowed,
                 const std::function<status_t(std::FILE*)>& write, std::string& error);

// Prints "PROGRAM: MESSAGE" as one line on standard error; returns the exit status 1.
int Fail(const char* program, const std::string& message);
