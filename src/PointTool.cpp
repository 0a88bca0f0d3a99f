// PointTool.cpp: loading and writing for the point file tools, each failure in one line.
#include "PointTool.h"

#include <cstring>

#include "platform/LocalPath.h"
#include "platform/OutputFile.h"
#include "platform/SmallFile.h"

namespace {

// Folder and size errors are tested before the general errno branch, which would otherwise give
// them the system's wording. There the sign is flipped back for strerror, so -13 is looked up as
// errno 13.
std::string StatusText(status_t status)
{
    if (status == StatusFromErrno(EISDIR))
        return "is a folder";
    if (status == StatusFromErrno(EFBIG))
        return "larger than " + std::to_string(kMaxPointFileSize) + " bytes";
    if (status == B_BAD_TYPE || status == B_FILE_EXISTS)
        return "not a regular file";
    if (status < 0 && status > B_ERROR)  // an errno
        return std::strerror(-status);
    return "failed (status " + std::to_string(status) + ")";
}

}  // namespace

bool LoadPoints(const char* argument, PointCloud& points, std::string& path, std::string& error)
{
    // Messages name the argument as the user typed it, not the resolved local path.
    const std::string name = std::string(argument) + ": ";
    std::string bytes;
    if (LocalPathFor(argument, path) != B_OK) {
        error = name + "not a local file";
        return false;
    }
    // The limit passed here is the one StatusText quotes for EFBIG, so both must keep using the
    // same constant.
    if (const status_t status = ReadSmallFile(path.c_str(), kMaxPointFileSize, bytes);
        status != B_OK) {
        error = name + StatusText(status);
        return false;
    }
    // The error object tests true when the parser refused the text.
    if (const PointFileError refused = ReadPointFile(bytes, points)) {
        error = name + refused.Describe();
        return false;
    }
    return true;
}

// The new file takes the name only once whole; on any failure it is discarded unseen.
status_t WriteWhole(const char* output, const std::function<status_t(std::FILE*)>& write)
{
    // Both early returns skip Commit, leaving the unfinished file to be discarded as this object
    // goes out of scope.
    OutputFile file;
    if (const status_t status = file.Open(output); status != B_OK)
        return status;
    if (const status_t status = write(file.Stream()); status != B_OK)
        return status;
    return file.Commit();
}

// On success error is left untouched, so callers should go by the result. A status returned by the
// callback is worded by StatusText too, so it must follow the same convention, with errno values
// negated.
bool WriteOutput(const char* output, const std::function<status_t(std::FILE*)>& write,
                 std::string& error)
{
    const status_t status = WriteWhole(output, write);
    if (status != B_OK)
        error = std::string(output) + ": " + StatusText(status);
    return status == B_OK;
}

int Fail(const char* program, const std::string& message)
{
    // The newline is added here, so messages are passed without one.
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return 1;
}
