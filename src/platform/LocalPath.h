// LocalPath.h: the local file a command-line argument names, whether a path or a URI.
#pragma once

#include <string>

#include "platform/SupportDefs.h"

// A path is taken as it is (relative to the current folder); a URI (file:// with its
// percent escapes, or another scheme through the desktop's FUSE mount where there is
// one) is mapped by GIO. B_BAD_VALUE for a URI with no local path.
status_t LocalPathFor(const char* argument, std::string& path);
