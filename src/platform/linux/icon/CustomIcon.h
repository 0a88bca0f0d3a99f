// CustomIcon.h: an icon the user set on an entry, which some file managers show in place
// of its own.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <string>

#include "platform/SupportDefs.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/FileManagers.h"

// The GIO attributes CustomIconOf reads: `gio set FILE metadata::custom-icon URI` and
// `gio set FILE metadata::custom-icon-name NAME` set them.
inline constexpr char kCustomIconAttributes[] = "metadata::custom-icon,metadata::custom-icon-name";

// A custom icon: a picture from a file (at `path`), or names to look up in the icon theme.
struct CustomIcon {
    GObjectPtr<GdkPixbuf> picture;
    std::string path;
    GObjectPtr<GIcon> names;
};

// Sets `*custom` to the custom icon in `info` (queried with kCustomIconAttributes) that
// `profile`'s file manager shows: the picture at the local URI custom-icon names, where it
// is a whole image within the thumbnail limits, else the theme icon custom-icon-name names;
// neither where the file manager shows none or the entry has none. The picture is read
// through `files`: a failed open, fstat or read is its status.
status_t CustomIconOf(FileSystem& files, GFileInfo* info, const FileManagerProfile& profile,
                      CustomIcon* custom);
