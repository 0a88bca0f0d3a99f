// OutputFile.h: a file written out of sight that replaces whatever file is at its name only
// once it is whole.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/SupportDefs.h"

class FileSystem;

class OutputFile {
public:
    // Permission bits a new file may be given: any, or only its owner's.
    static constexpr mode_t kAnyPermissions = 0777;
    static constexpr mode_t kOwnerOnly = 0700;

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
    // takes nothing from an earlier one gets 0666 less the umask. Either way the new file
    // has none of the permission bits outside `allowed`: a file whose bytes only its owner
    // may see passes kOwnerOnly, and an earlier file with more is replaced, never left as
    // it is. Anything else is refused:
    // B_IS_A_DIRECTORY for a folder, B_FILE_EXISTS for a FIFO, socket or device; a file
    // the user may not write gives B_PERMISSION_DENIED or B_READ_ONLY_DEVICE. Where the
    // new file cannot be unnamed (the file system has no such files, or there is no
    // /proc), it starts under a hidden name beside `path`, once the hidden files that
    // writers which no longer run left in the folder are removed. Where the bytes are held
    // (Stream), only the folder's refusal of a new file shows here; a failure to make the
    // file shows at SetAttribute or Commit, and none where the earlier file is left as it is.
    status_t Open(const char* path, mode_t allowed = kAnyPermissions);
    // Where the bytes go: unbuffered, each write straight to the file, or held in memory
    // while a regular file of the user's own is at `path` that the new one may leave as it
    // is (see Commit).
    std::FILE* Stream() const { return fp_; }
    // Gives the new file the extended attribute `name` (BNodeInfo::SetType on a node of
    // it). While its bytes are held, an earlier file that already is what the new one would
    // be settles it: nothing is written (B_OK). Otherwise the new file is made then, with
    // what was written so far: a failure to make it is its status, and Commit's.
    status_t SetAttribute(const char* name, std::string_view value);
    // Closes the new file and gives it the name `path` in one step. B_OK only when every
    // write, the close and the naming succeeded; otherwise the new file is removed, what
    // is at `path` is left as it was, and the status is that of the first failure. An
    // earlier regular file that the new one would change in nothing (its bytes, its
    // permission bits, owner and group, and the new file's attributes such as its type) is
    // left as it is, not even its times change, and the new file is dropped (or never
    // made, when its bytes were held): B_OK. An
    // unnamed file that replaces an earlier one takes a hidden name for the rename, once
    // the folder's strays of writers which no longer run are removed, as Open does.
    status_t Commit();

    // What a replaced file hands on to the one that replaces it.
    struct Kept {
        bool any = false;  // a regular file of the real user's own was there
        uid_t owner = 0;
        gid_t group = 0;
        mode_t mode = 0;
    };

private:
    friend struct OutputFileCookie;  // the stream's writes, in the backend

    bool MayHold() const;
    status_t Make();
    bool MakeHeld();
    bool WriteOut(const char* data, std::size_t size);
    bool LeftAsItIs();
    int OpenEarlier();
    void CloseEarlier();
    bool OpenUnnamed(const std::string& folder);
    bool SelfLinkShown() const;
    std::string SelfLink() const;
    void LinkUnnamed();
    void CloseFile();
    void Discard();
    void Fail(int error);

    FileSystem& files_;
    std::FILE* fp_ = nullptr;
    int fd_ = -1;
    std::string path_;
    mode_t allowed_ = kAnyPermissions;
    std::string named_;       // the name the new file has so far, "" while it has none
    bool unnamed_ = false;    // an O_TMPFILE, which has no name until it is linked
    bool replacing_ = false;  // something is at path_, so the file is named out of sight first
    // A regular file of the user's own is at path_ and may be left as it is: written_ holds
    // every byte written, and Commit compares unless the file was found to differ.
    bool comparing_ = false;
    bool held_ = false;       // no file yet: what is written is only held in written_
    bool unchanged_ = false;  // held, and the earlier file already is what it would be
    Kept kept_;
    // The earlier file as compared, held open until the new one is renamed over it, so that
    // its last close, which frees it, can come later (CloseLater).
    int earlier_ = -1;
    std::string written_;
    std::vector<std::pair<std::string, std::string>> attributes_;  // given while held
    status_t failure_ = B_OK;
};
