// OutputFile.cpp: a stdio stream over the system-call seam, keeping the first failure.
#include "platform/OutputFile.h"

#include <fcntl.h>

#include "platform/linux/Syscalls.h"

struct OutputFileCookie {
    static ssize_t Write(void* cookie, const char* data, std::size_t size)
    {
        auto* file = static_cast<OutputFile*>(cookie);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t written = System().write(file->fd_, data + done, size - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                file->Fail(written < 0 ? errno : ENOSPC);
                break;
            }
            done += std::size_t(written);
        }
        // stdio takes a short count as a failure and sets the stream's error state.
        return ssize_t(done);
    }

    static int Close(void* cookie)
    {
        auto* file = static_cast<OutputFile*>(cookie);
        const int result = System().close(file->fd_);
        file->fd_ = -1;
        if (result != 0)
            file->Fail(errno);
        return result;
    }
};

OutputFile::~OutputFile()
{
    Close();
}

status_t OutputFile::Open(const char* path)
{
    Close();
    failure_ = B_OK;
    fd_ = System().open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return StatusFromErrno(errno);
    fp_ = fopencookie(this, "w", {nullptr, OutputFileCookie::Write, nullptr,
                                  OutputFileCookie::Close});
    if (fp_ == nullptr) {
        System().close(fd_);
        fd_ = -1;
        return B_NO_MEMORY;
    }
    // The writer hands over whole blocks; a second buffer would only copy them again.
    std::setvbuf(fp_, nullptr, _IONBF, 0);
    return B_OK;
}

status_t OutputFile::Close()
{
    if (fp_ == nullptr)
        return failure_;
    const bool had_error = std::ferror(fp_) != 0;
    if (std::fclose(fp_) != 0 || had_error)
        Fail(EIO);
    fp_ = nullptr;
    return failure_;
}

void OutputFile::Fail(int error)
{
    if (failure_ == B_OK)
        failure_ = StatusFromErrno(error);
}
