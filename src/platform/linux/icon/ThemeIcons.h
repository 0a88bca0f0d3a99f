// ThemeIcons.h: icons looked up in the icon theme and mapped, kept for the process's life.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/Palette.h"
#include "platform/linux/icon/FileManagers.h"
#include "platform/linux/icon/IconKind.h"
#include "platform/linux/icon/MappedIcon.h"

// Sets `*icon` to the theme's icon for `names` (GIO's icon of an entry, may be nullptr)
// or, when the theme has none of them, to its generic icon for `kind`; to nullptr when
// it has neither; with `emblems` drawn over it. Fails with a status when the theme has the
// icon or an emblem but it cannot be read or decoded or is over the bounds of an untrusted
// image, and before any look-up while a cache of the theme is spoilt or cannot be read
// (see ThemeCaches.h). Files are read through the file system in use. Mapped icons are
// kept, so each is loaded once.
status_t ThemeIcon(GIcon* names, IconKind kind, const Emblems& emblems, const MappedIcon** icon);

// The icon theme of the user's file manager (or the test's), made at the first call
// (CheckFileManagerIconTheme); null while its name cannot be read, so a conversion checks
// that first.
GtkIconTheme* FileManagerIconTheme();

// Makes FileManagerIconTheme's theme where it is not made yet, its name read from the file
// manager's settings (FileManagerIconThemeName): the status of a failed read of them, the
// theme not made, where the file manager would quietly take another theme.
status_t CheckFileManagerIconTheme();

// Reads the colour of the user's file manager's view (ReadViewBackground, this desktop's
// sources) for the file manager chosen (CheckUsersFileManager) where it is not read yet:
// the status of the choice or of a read that fails, and it is read again at the next call.
status_t CheckFileManagerViewBackground();

// The colour CheckFileManagerViewBackground read (or the test's); white while none is.
OpaqueColour FileManagerViewBackground();

// Sets `*info` to what `theme` (FileManagerIconTheme's, or the test's) has for GIO's icon
// `names`, or for the one icon `name`, at `size` px forced; to null where it has nothing.
// The theme's caches are checked first (CheckThemeCaches), whose failure is the status.
// Each look-up is made twice, in the theme and in a second copy of it that reads the
// theme's files on its own: GTK passes over a theme folder, index.theme, cache or icon
// folder it cannot read as if it were not there, so where the two find different icons,
// one read failed, and the status is B_IO_ERROR.
status_t LookUpIcon(GtkIconTheme* theme, GIcon* names, int size, GObjectPtr<GtkIconInfo>* info);
status_t LookUpNamedIcon(GtkIconTheme* theme, const char* name, int size,
                         GObjectPtr<GtkIconInfo>* info);

// Checks the caches GTK is about to map for `theme` (see ThemeCaches.h): the status that
// fails every look-up while one is spoilt or cannot be read.
status_t CheckThemeCaches(GtkIconTheme* theme);

// An icon's picture file as read, and whether its name makes it a vector image.
struct IconFile {
    std::string bytes;
    bool vector = false;
};

// Reads the picture file at `path` (a link is followed) once, without blocking, through the
// file system in use (ReadSizedFile): the status of a failed open or read; B_BAD_TYPE for
// anything but a regular file; -ENODATA for one of no size; -EFBIG over the byte bound (a
// vector image's is lower).
status_t ReadIconFile(const char* path, IconFile* file);

// Sets `*picture` to `file` drawn at `size` px (its longer side), judged as the untrusted
// image it is, with `*drawn` the image's status: B_IO_ERROR for a PNG or JPEG cut short or
// bytes no loader reads; -EFBIG for a raster image whose header claims more than the pixel
// bound. An SVG is drawn out of the process, bounded in time (SvgDrawing.h): over its
// bound, the status of ETIMEDOUT (at once for the same bytes at the same size again, not
// drawn a second time). Returns the status of a helper that could not be run or ended
// without an answer (B_ERROR).
status_t DrawIconFile(const IconFile& file, int size, GObjectPtr<GdkPixbuf>* picture,
                      status_t* drawn);

// Sets `*picture` to the icon GTK found, looked up at `size` px: its file read once
// (ReadIconFile) and drawn from memory (DrawIconFile), a failure of either being its
// status; an icon with no file, GTK's own picture.
status_t LoadIconPicture(GtkIconInfo* info, int size, GObjectPtr<GdkPixbuf>* picture);

// The seam for tests: look icons up in `theme` under `search_path` instead of the
// desktop's theme (with no search path, the desktop's theme again), forgetting every
// icon mapped so far.
void UseIconTheme(const std::vector<std::string>& search_path, const std::string& theme);
