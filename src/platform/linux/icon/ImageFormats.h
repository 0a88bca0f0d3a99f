// ImageFormats.h: a check that gdk-pixbuf read its list of image loaders whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/SupportDefs.h"

class FileSystem;

// The names of the formats a gdk-pixbuf loaders cache (loaders.cache) lists, in its order:
// each entry's second line begins with its format's name, quoted.
std::vector<std::string> LoadersCacheFormats(std::string_view bytes);

// Whether every format the loaders cache lists is one gdk-pixbuf has. gdk-pixbuf reads the
// cache once, at its first use, and a read that fails there leaves it without the formats
// it did not read, without a word: GTK then passes over a theme's SVG icons, and images of
// a lost format are not decoded, so a conversion would take another icon. The cache is
// GDK_PIXBUF_MODULE_FILE, else the one beside gdk-pixbuf's library, read through `files`.
// B_OK; B_IO_ERROR where gdk-pixbuf lacks a listed format; otherwise the status of the
// failed read (a cache that is not there lists nothing). Checked once a process, as
// gdk-pixbuf reads the cache once: the first answer stands.
status_t CheckImageFormats(FileSystem& files);
