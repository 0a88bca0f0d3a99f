// UnchangedFile.h: whether a new file about to replace an earlier one would change nothing.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a new file puts at its name: its bytes, permission bits (with the set-id and sticky
// bits), owner, group and extended attributes.
struct NewFile {
    std::string_view bytes;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::vector<std::pair<std::string, std::string>> attributes;
};

// Whether the regular file at `path` already is what `file` would put there: the same
// bytes, permission bits, owner and group, and each of `file`'s extended attributes with
// the same value (the earlier file may have more, which a replacement would drop). A link
// at `path` is never followed and counts as a change, as does anything that cannot be
// read. The earlier file is only read, where the user owns it without changing its access
// time.
bool EarlierFileIs(const char* path, const NewFile& file);

// The same for the new file open at `fd`, which holds `bytes`: its status and attributes
// as the kernel gives them.
bool ReplacementChangesNothing(const char* path, int fd, std::string_view bytes);
