// SmallFile.h: reads a whole regular file of bounded size, never blocking on anything else.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/SupportDefs.h"

// Reads the file at `path` (a link is followed) into `bytes`. A folder is the status of
// EISDIR; a FIFO, device or socket B_BAD_TYPE, without waiting for it; a file of more
// than `limit` bytes the status of EFBIG, with no more than limit + 1 bytes read.
// Otherwise the status of the failing open or read.
status_t ReadSmallFile(const char* path, std::size_t limit, std::string& bytes);
// The same, also setting `*permissions` to the permission bits (and set-id and sticky
// bits) of the file read, as fstat gives them on the descriptor it is read from.
status_t ReadSmallFile(const char* path, std::size_t limit, std::string& bytes,
                       mode_t* permissions);

// Whether `read`, a status of ReadSmallFile, says only that no file of the kind it reads is
// at the path for this user: nothing there (ENOENT, ENOTDIR), a file the user may not read
// (EACCES: the user's file manager cannot read it either, and does without it), a folder,
// a FIFO, device or socket, or a file over the bound. A reader of settings or desktop
// files counts such a file for nothing; any other failure (EIO, ENOMEM, ...) is a failed
// read.
bool IsNoSmallFile(status_t read);

class FileSystem;
// The same through `files` (the Linux backend's seam).
status_t ReadSmallFile(FileSystem& files, const char* path, std::size_t limit, std::string& bytes);
// The same from `fd`, open on `files` and read from where it stands: the file is judged by
// fstat on it, so what was opened is what is read.
status_t ReadSmallFile(FileSystem& files, int fd, std::size_t limit, std::string& bytes);

// As ReadSmallFile through `files`, for a file whose content is worth something only when
// fstat gives it a size: one of no size (empty, or a kernel file such as /proc/self/mem,
// whose size says nothing of what a read gives) is the status of ENODATA, unread.
status_t ReadSizedFile(FileSystem& files, const char* path, std::size_t limit, std::string& bytes);
