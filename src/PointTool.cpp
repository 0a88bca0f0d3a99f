// PointTool.cpp: loading and writing for the point file tools, each failure in one line.
#include "PointTool.h"

#include <sys/stat.h>

#include <cstring>

#include "QuesselConfig.h"
#include "platform/InPlaceFile.h"
#include "platform/LocalPath.h"
#include "platform/OutputFile.h"
#include "platform/SmallFile.h"
#include "platform/ToolProcess.h"

namespace {

// Carries a point file tool from its command line to its output. ReadArguments sorts the arguments
// into options and operands, LoadPoints reads and parses an input, and WriteOutput runs the tool's
// writer on a file opened the chosen way. The mask LoadPoints leaves in `allowed` is meant for
// WriteOutput, so that an output is no more open than its source. Both report failure as false
// with a line in `error`, left for the caller to print, while command line errors are printed at
// once.
std::string StatusText(status_t status)
{
    if (status == StatusFromErrno(EISDIR))
        return "is a folder";
    if (status == StatusFromErrno(EFBIG))
        return "larger than " + std::to_string(kMaxPointFileSize) + " bytes";
    if (status == B_BAD_TYPE || status == B_FILE_EXISTS)
        return "not a regular file";
    if (status == StatusFromErrno(ELOOP))
        return "a symbolic link";
    // The cases above must come first: an errno such as ELOOP would also match here and get the
    // system's general wording.
    if (status < 0 && status > B_ERROR)  // an errno
        return std::strerror(-status);
    return "failed (status " + std::to_string(status) + ")";
}

// Takes the option at argv[*index]: "--help", "--version", or "-L VALUE" or "-LVALUE" for a
// letter L of the tool's, moving *index past a value taken from the next argument.
// Returns -1 to go on, else the exit status.
int ReadOption(const ToolInfo& tool, int argc, char** argv, int* index, ToolArguments& arguments)
{
    const std::string option = argv[*index];
    if (option == "--help") {
        std::printf("usage: %s\n%s", tool.usage, tool.help);
        return 0;
    }
    if (option == "--version") {
        std::printf("%s %s\n", tool.program, QUESSEL_VERSION);
        return 0;
    }
    // ReadArguments passes only arguments of two or more characters, so there is a letter here;
    // strchr would find a NUL in any list.
    const char letter = option[1];
    if (letter == '-' || std::strchr(tool.value_options, letter) == nullptr)
        return CommandLineError(tool, "unknown option '" + option + "' (see --help)");
    // With `s` among the value letters, "-s64" and "-s 64" both store "64". The next argument is
    // taken whatever it looks like, so "-s --help" stores "--help".
    if (option.size() > 2)
        arguments.values[letter] = option.substr(2);
    else if (*index + 1 < argc)
        arguments.values[letter] = argv[++*index];
    else
        return CommandLineError(tool, "option '" + option + "' needs a value (see --help)");
    return -1;
}

}  // namespace

int ReadArguments(const ToolInfo& tool, int argc, char** argv, ToolArguments& arguments)
{
    PrepareToolProcess();
    bool options_ended = false;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        // A lone "-" is an operand, and after "--" so is everything: "-- -x" gives the operand
        // "-x".
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            arguments.operands.push_back(argument);
        } else if (argument == "--") {
            // ReadOption moves `index` itself when it takes the next argument, so the loop does
            // not read that value again as an operand.
            options_ended = true;
        } else if (const int status = ReadOption(tool, argc, argv, &index, arguments);
                   status >= 0) {
            return status;
        }
    }
    return -1;
}

int CommandLineError(const ToolInfo& tool, const std::string& message)
{
    // Fail's own result, 1, is dropped: 2 tells a bad command line from a failed job.
    Fail(tool.program, message);
    return 2;
}

int UsageError(const ToolInfo& tool)
{
    return CommandLineError(tool, std::string("usage: ") + tool.usage);
}

mode_t OutputAllowed(mode_t permissions)
{
    // A mask, not a mode to set: 0640 gives 0740, and set-ID and sticky bits drop out.
    return S_IRWXU | (permissions & (S_IRWXG | S_IRWXO));
}

// `loaded` counts only when the result is true, as path and mask are filled in before the points
// are parsed.
bool LoadPoints(const char* argument, LoadedPoints& loaded, std::string& error)
{
    const std::string name = std::string(argument) + ": ";
    std::string bytes;
    if (LocalPathFor(argument, loaded.path) != B_OK) {
        error = name + "not a local file";
        return false;
    }
    mode_t permissions = 0;
    if (const status_t status =
            ReadSmallFile(loaded.path.c_str(), kMaxPointFileSize, bytes, &permissions);
        status != B_OK) {
        error = name + StatusText(status);
        return false;
    }
    loaded.allowed = OutputAllowed(permissions);
    // Unlike a status_t, a PointFileError tests true when the file was refused.
    if (const PointFileError refused = ReadPointFile(bytes, loaded.points)) {
        error = name + refused.Describe();
        return false;
    }
    return true;
}

// Open, write, commit; a file that is not committed takes back what it has written.
template <class File>
status_t WriteThrough(const char* output, mode_t allowed,
                      const std::function<status_t(std::FILE*)>& write)
{
    // Returning before Commit leaves the taking back to the destructor of `file`, so `write` must
    // not close the stream.
    File file;
    if (const status_t status = file.Open(output, allowed); status != B_OK)
        return status;
    if (const status_t status = write(file.Stream()); status != B_OK)
        return status;
    return file.Commit();
}

bool WriteOutput(const char* output, OutputWay way, mode_t allowed,
                 const std::function<status_t(std::FILE*)>& write, std::string& error)
{
    const status_t status = way == OutputWay::kInPlace
                                ? WriteThrough<InPlaceFile>(output, allowed, write)
                                : WriteThrough<OutputFile>(output, allowed, write);
    if (status != B_OK)
        error = std::string(output) + ": " + StatusText(status);
    return status == B_OK;
}

int Fail(const char* program, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return 1;
}
