// FileManagers.h: the file managers whose icons the program draws, one profile each, and
// which of them is this user's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/SupportDefs.h"

enum class FileManager { kNautilus, kThunar, kDolphin, kPcmanfm, kPcmanfmQt, kNemo, kCaja };

// Where a file manager takes the name of its icon theme from.
enum class ThemeSource {
    kGtk,         // as GTK 3 gives it to an application (display, settings.ini, GSettings)
    kGtk2,        // as GTK 2 does: the display's XSETTINGS, then ~/.gtkrc-2.0
    kKdeGlobals,  // kdeglobals' [Icons] Theme, as KDE's frameworks read it
    kLxqt,        // lxqt.conf's [General] icon_theme, as LXQt's Qt platform theme reads it;
                  // GTK's where none names one
};

// An emblem drawn over an entry's 32 px icon, `size` pixels square, its top left corner at
// (`left`, `top`) from the icon's, or from the picture's where the profile says so (a
// thumbnail narrower than the icon): a theme icon by name, or a picture of the file
// manager's own (`size` x `size` pixels, 0xRRGGBBAA, in rows). A file manager may draw an
// emblem partly beyond the icon; only what lies within it is kept. Neither: none drawn.
struct Emblem {
    const char* icon_name = nullptr;
    int size = 0;
    int left = 0;
    int top = 0;
    const unsigned* pixels = nullptr;
};

// The emblems over one icon, drawn in order.
using Emblems = std::array<Emblem, 3>;

// How the home folder and the XDG special folders (Documents, Music, ...) are drawn.
enum class SpecialFolderIcons {
    kGio,        // GIO's icon for them (user-home, folder-documents, ... then folder), the
                 // names looked up together, so a theme's plain folder beats an inherited
                 // theme's special one
    kNameAlone,  // their own name alone, in the theme and every theme it falls back on,
                 // then the plain folder
};

// What a file manager draws around a thumbnail at 32 px.
enum class ThumbnailFrame {
    kNone,
    // An opaque picture made smaller to fit inside a soft shadow 3 px wide that falls one
    // pixel low; one with transparent pixels drawn bare (see DolphinThumbnail).
    kSoftShadow,
    // The picture on the cell's bottom edge, its shadow down its right side (see
    // NemoThumbnail).
    kDropShadow,
};

// How one file manager draws an entry's icon at 32 px, as measured on the version named.
struct FileManagerProfile {
    const char* name;
    const char* measured_on;
    ThemeSource theme_source;
    // A link to an existing entry: its target's icon with these emblems.
    Emblems link_emblems;
    // A broken link: this theme icon (none: GIO's for it, inode-symlink) with these emblems.
    const char* broken_link_icon;
    Emblems broken_link_emblems;
    // Emblems are placed from the corner of the picture drawn (a thumbnail is centred and
    // may be narrower than the icon) rather than from the icon's.
    bool emblems_on_picture;
    SpecialFolderIcons special_folders;
    // A desktop file (.desktop) drawn with the theme icon its Icon= key names.
    bool desktop_file_icons;
    // metadata::custom-icon (a file's URI) and metadata::custom-icon-name (a theme icon)
    // set on an entry, e.g. with `gio set`, replace its icon.
    bool custom_icon;
    bool custom_icon_name;
    // A link to a file with a thumbnail shows the target's thumbnail.
    bool thumbnail_link_targets;
    // Thumbnails scaled down by interpolating at each pixel's centre, as cairo paints them
    // (ScaledAtCentres); otherwise as gdk-pixbuf's bilinear scaling does.
    bool thumbnails_scaled_at_centres;
    ThumbnailFrame thumbnail_frame = ThumbnailFrame::kNone;
    // A thumbnail's transparent pixels show a checkerboard (LayOverCheckerboard).
    bool thumbnails_over_checkerboard = false;
    // Only images get a thumbnail: a cached one of another file (a PDF's, a video's) is
    // not shown.
    bool images_only_thumbnails = false;
    // Thumbnails come from the shared cache's `normal` folder only, else from the image.
    bool normal_thumbnails_only = false;
    // A raster image claiming more pixels than this gets no thumbnail made of it (its icon
    // shows); none given, only the program's own bound.
    std::int64_t thumbnail_max_pixels = 0;
    // A desktop file shows the icon its `Icon=` names (a theme icon or a picture file), a
    // folder the one its `.directory` names; a name the theme lacks shows the theme's
    // "unknown" icon.
    bool desktop_entry_icons = false;
    // A text file that is not executable shows this theme icon, a blank page (where the
    // theme has it): the page its text preview is drawn on, too small here for any text.
    const char* text_preview_icon = nullptr;
    // The icon of an entry that is not a folder when the theme has none of GIO's names for
    // it (a FIFO, a socket, a device): none given, application-x-generic.
    const char* generic_file_icon = nullptr;
};

// The profile of `manager`.
const FileManagerProfile& ProfileOf(FileManager manager);

// The file manager a desktop file id names (as `gio mime inode/directory` reports the
// default one: "org.gnome.Nautilus.desktop", "thunar.desktop", ...); none for others.
std::optional<FileManager> FileManagerOfApplication(std::string_view desktop_id);

// The file manager of the first desktop in `current_desktops` (XDG_CURRENT_DESKTOP's
// colon-separated names: "GNOME", "XFCE", "KDE", ...) that has a known one.
std::optional<FileManager> FileManagerOfDesktop(std::string_view current_desktops);

// Chooses the file manager of this user, once: the known one chosen to open folders (a
// default application for inode/directory in the MIME applications lists, FolderOpener.h),
// else the one of XDG_CURRENT_DESKTOP, else the known one GIO would pick among the
// installed folder handlers, else Nautilus. Kept for the life of the process once made; a
// read of the lists that fails (ChosenFolderOpener) is its status, and the choice is made
// again at the next call.
status_t CheckUsersFileManager();

// The file manager CheckUsersFileManager chose (made now where it was not); Nautilus,
// not kept, while the choice fails. A conversion checks the choice first.
FileManager UsersFileManager();

// The profile of UsersFileManager().
const FileManagerProfile& UsersProfile();

// The seam for tests: take `manager` as the user's from now on (none: choose again).
void UseFileManager(std::optional<FileManager> manager);
