// InPlaceFile.h: a file written into the very file its caller names, for a caller that
// reads the result back through a handle of its own.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>

#include "platform/OutputFile.h"
#include "platform/SupportDefs.h"

class InPlaceFile {
public:
    InPlaceFile() = default;
    // Without a successful Commit, what was written is taken back (see Commit).
    ~InPlaceFile();
    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;

    // Opens `path` for writing, never following a link and never blocking. A regular file
    // there is emptied and written over, so whoever holds it open reads the new bytes;
    // with nothing there, a new file is made (0666 less the umask). Either way the file has
    // none of the permission bits outside `allowed` before a byte is written: a new one is
    // made without them, one that was there loses them first (a file whose owner the user
    // is not, and so cannot take them from, is refused with the status of the failed
    // chmod). A symbolic link is refused with the status of ELOOP, a folder with
    // B_IS_A_DIRECTORY, a FIFO, socket or device with B_FILE_EXISTS, a file the user may
    // not write with the failed open's status; what is there is not touched then.
    status_t Open(const char* path, mode_t allowed = OutputFile::kAnyPermissions);
    // Where the bytes go.
    std::FILE* Stream() const { return fp_; }
    // Writes out and closes the file. B_OK only when every write and the close succeeded;
    // otherwise the status of the failure (B_IO_ERROR for a write through the stream that
    // failed before, whose own error its writer saw), and what was written is taken back:
    // a file that was there is left empty, one this made is removed.
    status_t Commit();

private:
    status_t Start(mode_t allowed);
    void Discard();

    std::FILE* fp_ = nullptr;  // over a duplicate of fd_, which stays for taking back
    int fd_ = -1;
    std::string path_;
    bool made_ = false;  // the file did not exist before Open
    dev_t device_ = 0;
    ino_t inode_ = 0;
};
