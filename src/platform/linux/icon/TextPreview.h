// TextPreview.h: the blank page a file manager draws for a text file whose text it would
// show at a larger size (Caja's text preview, which has no room for text at 32 px).
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/FileManagers.h"

// The page `profile`'s file manager draws for a regular file `st` of `content_type`: its
// text preview icon for a file that is not executable and whose type is a kind of plain
// text, where `theme` (or a theme it falls back on) has that icon; else null.
GObjectPtr<GIcon> TextPreviewIcon(const struct stat& st, const char* content_type,
                                  const FileManagerProfile& profile, GtkIconTheme* theme);
