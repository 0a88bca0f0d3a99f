// FileManagers.h: the file managers whose icons the program draws, one profile each, and
// which of them is this user's.
#pragma once

#include <optional>
#include <string_view>

enum class FileManager { kNautilus, kThunar, kDolphin, kPcmanfm, kPcmanfmQt, kNemo, kCaja };

// Where a file manager takes the name of its icon theme from.
enum class ThemeSource {
    kGtk,         // as GTK 3 gives it to an application (display, settings.ini, GSettings)
    kGtk2,        // as GTK 2 does: the display's XSETTINGS, then ~/.gtkrc-2.0
    kKdeGlobals,  // kdeglobals' [Icons] Theme, as KDE's frameworks read it
};

enum class Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

// A theme icon drawn over an entry's 32 px icon: `size` pixels square, in `corner`, its
// edges `inset` pixels in from the icon's. No icon name: nothing is drawn.
struct Emblem {
    const char* icon_name = nullptr;
    int size = 0;
    Corner corner = Corner::kBottomRight;
    int inset = 0;
};

// What a file manager draws around a thumbnail at 32 px.
enum class ThumbnailFrame {
    kNone,
    kShadowed,  // a one-pixel dark outline and a soft shadow below and to the right
    kRounded,   // corners rounded off
    // An opaque picture made smaller to fit inside a soft shadow 3 px wide that falls one
    // pixel low; one with transparent pixels drawn bare (see DolphinThumbnail).
    kSoftShadow,
};

// How one file manager draws an entry's icon at 32 px, as measured on the version named.
struct FileManagerProfile {
    const char* name;
    const char* measured_on;
    ThemeSource theme_source;
    // A link to an existing entry: its target's icon with this emblem.
    Emblem link_emblem;
    // A broken link: this icon in place of GIO's (none: GIO's), with this emblem.
    const char* broken_link_icon;
    Emblem broken_link_emblem;
    // The user's XDG special folders (Documents, Music, ...) drawn with their own icons
    // (folder-documents, ...), as GIO names them; otherwise the plain folder icon.
    bool special_folder_icons;
    // The home folder drawn as user-home, as GIO names it; otherwise the plain folder.
    bool home_folder_icon;
    // metadata::custom-icon (a file's URI) and metadata::custom-icon-name (a theme icon)
    // set on an entry, e.g. with `gio set`, replace its icon.
    bool custom_icon;
    bool custom_icon_name;
    // A link to a file with a thumbnail shows the target's thumbnail.
    bool thumbnail_link_targets;
    // Thumbnails read from the shared cache's "large" folder (256 px) before "normal".
    bool large_thumbnails_first;
    ThumbnailFrame thumbnail_frame;
    // Only images get a thumbnail: a cached one of another file (a PDF's, a video's) is
    // not shown.
    bool images_only_thumbnails;
    // Thumbnails come from the shared cache's `normal` folder only, else from the image.
    bool normal_thumbnails_only;
    // A desktop file shows the icon its `Icon=` names, a folder the one its `.directory`
    // names; a name the theme lacks shows the theme's "unknown" icon.
    bool desktop_entry_icons;
};

// The profile of `manager`.
const FileManagerProfile& ProfileOf(FileManager manager);

// The file manager a desktop file id names (as `gio mime inode/directory` reports the
// default one: "org.gnome.Nautilus.desktop", "thunar.desktop", ...); none for others.
std::optional<FileManager> FileManagerOfApplication(std::string_view desktop_id);

// The file manager of the first desktop in `current_desktops` (XDG_CURRENT_DESKTOP's
// colon-separated names: "GNOME", "XFCE", "KDE", ...) that has a known one.
std::optional<FileManager> FileManagerOfDesktop(std::string_view current_desktops);

// The file manager of this user: the known one that opens folders (GIO's default
// application for inode/directory), else the one of XDG_CURRENT_DESKTOP, else Nautilus.
// Chosen at the first call and kept for the life of the process.
FileManager UsersFileManager();

// The profile of UsersFileManager().
const FileManagerProfile& UsersProfile();

// The seam for tests: take `manager` as the user's from now on (none: choose again).
void UseFileManager(std::optional<FileManager> manager);
