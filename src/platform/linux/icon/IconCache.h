// IconCache.h: whether an icon theme folder's icon-theme.cache (the index
// gtk-update-icon-cache writes, which GTK maps and follows without checking) is well-formed.
#pragma once

#include <string_view>

// True when every offset, count and string that a reader follows from the header of the
// cache `bytes` lies within it: version 1.0, the hash table and each chain of icons (no
// loops), each icon's name and images, each image's folder index, pixel data and meta
// data (text rectangle, attach points, display names), and the folder list. Big-endian,
// offsets aligned to 4 bytes, as gtk-update-icon-cache writes them.
bool IsWellFormedIconCache(std::string_view bytes);
