// IconTheme.h: the icon theme behind the file manager's icons, and the icons made of it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/SupportDefs.h"

// 32 x 32 palette indices, rows of 32.
using MappedIcon = std::array<uint8, 32 * 32>;

// What an entry is, for the generic and built-in icons.
enum class IconKind { kDocument, kFolder, kOther };

// Looks the entry at `path` up in the theme (cached for the life of the process) and
// falls back to the theme's generic icon, then to a built-in one, so it never fails.
const MappedIcon& IconForEntry(const std::string& path, IconKind kind);

// The seam for tests: look icons up in `theme` under `search_path` instead of the
// desktop's theme (with no search path, the desktop's theme again), forgetting every
// icon mapped so far.
void UseIconTheme(const std::vector<std::string>& search_path, const std::string& theme);

// The icon used when no theme has one.
const MappedIcon& BuiltinIcon(IconKind kind);
