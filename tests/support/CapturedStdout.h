// CapturedStdout.h: collects what the process writes on standard output during a test.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// Points descriptor 1 at a temporary file from construction until Text() or the destructor puts
// the saved one back, so output written past stdio is caught too.
class CapturedStdout {
public:
    CapturedStdout()
    {
        // Text still buffered belongs to the old output and would otherwise land in the capture.
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        std::FILE* file = std::tmpfile();
        // The duplicate keeps the temporary file open after fclose.
        file_ = dup(fileno(file));
        std::fclose(file);
        dup2(file_, STDOUT_FILENO);
    }
    ~CapturedStdout()
    {
        Restore();
        if (file_ >= 0)
            close(file_);
    }
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;

    // Stops capturing and returns everything written.
    std::string Text()
    {
        Restore();
        std::string text;
        char block[65536];
        ssize_t got;
        // Reads from offset 0, because the writes left the shared file position at the end.
        for (off_t at = 0; (got = pread(file_, block, sizeof block, at)) > 0; at += got)
            text.append(block, std::size_t(got));
        return text;
    }

private:
    void Restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        saved_ = -1;
    }

    int saved_ = -1;
    int file_ = -1;
};
