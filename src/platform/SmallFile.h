// SmallFile.h: reads a whole regular file of bounded size, never blocking on anything else.
#pragma once

#include <cstddef>
#include <string>

#include "platform/SupportDefs.h"

// Reads the file at `path` (a link is followed) into `bytes`. A folder is the status of
// EISDIR; a FIFO, device or socket B_BAD_TYPE, without waiting for it; a file of more
// than `limit` bytes the status of EFBIG, with no more than limit + 1 bytes read.
// Otherwise the status of the failing open or read.
status_t ReadSmallFile(const char* path, std::size_t limit, std::string& bytes);

class FileSystem;
// The same through `files` (the Linux backend's seam).
status_t ReadSmallFile(FileSystem& files, const char* path, std::size_t limit, std::string& bytes);
