// Entry.h: references to file-system entries, and resolving paths to them.
#pragma once

#include <string>

#include "platform/SupportDefs.h"

// An entry named by its directory and its leaf name. The leaf need not exist.
struct entry_ref {
    uint64 device = 0;     // of the directory
    uint64 directory = 0;  // inode of the directory
    std::string name;      // the leaf, as given: bytes, no encoding assumed
    std::string directory_path;  // absolute, symbolic links resolved

    bool operator==(const entry_ref&) const = default;
};

// Resolves `path` (relative ones from the current directory) to a reference: the
// directory part must exist and is resolved, links included; the leaf is kept as given.
// ".", "..", a trailing slash and "/" name the directory itself.
status_t get_ref_for_path(const char* path, entry_ref* ref);
