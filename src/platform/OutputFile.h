// OutputFile.h: a file written through a stdio stream that remembers its first failure.
#pragma once

#include <cstdio>

#include "platform/SupportDefs.h"

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or truncates `path` for writing, as fopen(path, "w") does. A failed open
    // returns its errno as a status and leaves the file untouched.
    status_t Open(const char* path);
    std::FILE* Stream() const { return fp_; }
    // Closes the stream: B_OK when every write and the close succeeded, otherwise the
    // status of the first that failed (a full disk gives B_DEVICE_FULL).
    status_t Close();

private:
    friend struct OutputFileCookie;  // the stream's write and close, in the backend
    void Fail(int error);

    std::FILE* fp_ = nullptr;
    int fd_ = -1;
    status_t failure_ = B_OK;
};
