// OutputFile.h: a file written out of sight that replaces whatever file is at its name only
// once it is whole.
#pragma once

#include <cstdio>
#include <string>

#include "platform/SupportDefs.h"

class FileSystem;

class OutputFile {
public:
    // On the file system in use (Files() in the Linux backend).
    OutputFile();
    // On `files`, which must outlive it.
    explicit OutputFile(FileSystem& files);
    // Without a successful Commit, the new file is discarded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts a new, unseen file in `path`'s folder. What is at `path` now stays as it is
    // until Commit: a regular file the user may write (it will be replaced; when the user
    // owns it, its permission bits, and its group as far as the user may give it, go to the
    // new file), a symbolic link (replaced, never followed), or nothing. A new file that
    // takes nothing from an earlier one gets 0666 less the umask. Anything else is refused:
    // B_IS_A_DIRECTORY for a folder, B_FILE_EXISTS for a FIFO, socket or device; a file
    // the user may not write gives B_PERMISSION_DENIED or B_READ_ONLY_DEVICE. Where the
    // new file cannot be unnamed (the file system has no such files, or there is no
    // /proc), it starts under a hidden name beside `path`, once the hidden files that
    // writers which no longer run left in the folder are removed.
    status_t Open(const char* path);
    // Where the bytes go: unbuffered, each write straight to the file.
    std::FILE* Stream() const { return fp_; }
    // Closes the new file and gives it the name `path` in one step. B_OK only when every
    // write, the close and the naming succeeded; otherwise the new file is removed, what
    // is at `path` is left as it was, and the status is that of the first failure. An
    // earlier regular file that the new one would change in nothing (its bytes, its
    // permission bits, owner and group, and the new file's attributes such as its type) is
    // left as it is, not even its times change, and the new file is dropped: B_OK. An
    // unnamed file that replaces an earlier one takes a hidden name for the rename, once
    // the folder's strays of writers which no longer run are removed, as Open does.
    status_t Commit();

private:
    friend struct OutputFileCookie;  // the stream's writes, in the backend
    friend class BNode;              // a node on the new file, to type it before it is named

    bool OpenUnnamed(const std::string& folder);
    std::string SelfLink() const;
    void LinkUnnamed();
    void CloseFile();
    void Discard();
    void Fail(int error);

    FileSystem& files_;
    std::FILE* fp_ = nullptr;
    int fd_ = -1;
    std::string path_;
    std::string named_;       // the name the new file has so far, "" while it has none
    bool unnamed_ = false;    // an O_TMPFILE, which has no name until it is linked
    bool replacing_ = false;  // something is at path_, so the file is named out of sight first
    bool comparing_ = false;  // a regular file is at path_: written_ holds every byte written
    std::string written_;
    status_t failure_ = B_OK;
};
