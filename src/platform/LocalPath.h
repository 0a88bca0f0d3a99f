// LocalPath.h: the local file a command-line argument names, whether a path or a URI.
#pragma once

#include <string>

#include "platform/SupportDefs.h"

// Whether `argument` is a URI, "scheme://...", as a desktop passes files; anything else is
// a path, even "a:b" or "C:/x".
bool IsUri(const char* argument);

// A path (anything but "scheme://...") is taken as it is, relative to the current
// folder. A file:// URI is decoded, percent escapes and all; another scheme is mapped
// by GIO, through the desktop's FUSE mount where there is one. B_BAD_VALUE for a URI
// with no local path.
status_t LocalPathFor(const char* argument, std::string& path);
