// UnchangedFile.h: whether a new file about to replace an earlier one would change nothing.
#pragma once

#include <string_view>

// Whether the regular file at `path` already is what the new file open at `fd`, which
// holds `bytes`, would put there: the same bytes, permission bits, owner and group, and
// each extended attribute of the new file with the same value (the earlier file may have
// more, which a replacement would drop). A link at `path` is never followed and counts as
// a change, as does anything that cannot be read. The earlier file is only read, where
// the user owns it without changing its access time.
bool ReplacementChangesNothing(const char* path, int fd, std::string_view bytes);
