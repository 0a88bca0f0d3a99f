// WholeFile.h: writes a file that appears under its name only when complete.
#pragma once

#include <cstdio>
#include <functional>

#include "platform/SupportDefs.h"

// Writes a new file in `path`'s folder through `write`, then gives it the name `path`
// in one step, replacing what was there. When `write` fails (returns a status other
// than B_OK), or any write, flush or close does, the new file is removed and the name
// keeps what it had; the status of that failure is returned.
status_t WriteWholeFile(const char* path, const std::function<status_t(std::FILE*)>& write);
