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

// The earlier file at `path` for the comparison, unless it is a link (never followed):
// opened for reading only, without changing its access time where the user owns it. -1
// where it cannot be opened.
int OpenEarlierFile(const char* path);

// Whether the earlier file open at `earlier` (OpenEarlierFile) already is what `file` would
// put there, read from its start: a regular file with the same bytes, permission bits,
// owner and group, and each of `file`'s extended attributes with the same value (the
// earlier file may have more, which a replacement would drop). Anything that cannot be
// read counts as a change, as does no file (-1).
bool EarlierFileIs(int earlier, const NewFile& file);

// Whether the earlier file open at `earlier` (OpenEarlierFile) already is what the new file
// open at `fd`, which holds `bytes`, would put there: the new file's status and attributes
// as the kernel gives them.
bool ReplacementChangesNothing(int earlier, int fd, std::string_view bytes);
