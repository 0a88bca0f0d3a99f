// ViewBackground.h: the colour of the file manager's view behind its icons, which their
// partly transparent pixels are blended over.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SupportDefs.h"
#include "platform/linux/FileSystem.h"
#include "platform/linux/Palette.h"
#include "platform/linux/icon/FileManagers.h"

// Where the view's colour comes from.
struct ViewBackgroundSources {
    // GTK 3's settings.ini files in the order GTK reads them: a later one overrides.
    std::vector<std::string> settings_files;
    // The kdeglobals files, the one that wins last.
    std::vector<std::string> kde_globals;
    // Where the schema org.gnome.desktop.interface may be; nullptr: nowhere.
    GSettingsSchemaSource* schemas = nullptr;
    // The GSettings backend; nullptr: the default one.
    GSettingsBackend* backend = nullptr;
    // The GTK theme the X display's settings manager publishes (Net/ThemeName), if any.
    std::optional<std::string> display_theme;
    // Whether an X display answered at all: then GSettings' gtk-theme is not read.
    bool display_reachable = false;
};

// The view's colour of the GTK theme `theme`, or of its dark variant, as its style sheet
// gives it (theme_base_color): white for a theme not known.
OpaqueColour GtkThemeViewBackground(std::string_view theme, bool dark);

// A kdeglobals colour ("R,G,B", each 0 to 255, blanks allowed around them); none where it
// is not one.
std::optional<OpaqueColour> KdeColour(std::string_view value);

// Sets `*background` to the colour of `manager`'s view as the sources set it: for
// Nautilus, libadwaita's view, dark where GSettings' color-scheme is 'prefer-dark'; for
// Dolphin, kdeglobals' [Colors:View] BackgroundNormal, else breeze's; for PCManFM-Qt, Qt's
// default white; for the others, the GTK theme's (GtkThemeViewBackground) named by the
// display, else by the last settings.ini naming one, else (no display answering) by
// GSettings' gtk-theme, else
// Adwaita, its dark variant where settings.ini sets gtk-application-prefer-dark-theme.
// Every file is read through `files`; one that is not there for the user (IsNoSmallFile:
// missing, unreadable to the user, ...) counts for nothing, any other failed read is the
// status.
status_t ReadViewBackground(FileSystem& files, FileManager manager,
                            const ViewBackgroundSources& sources, OpaqueColour* background);

// This desktop's sources for `manager`: GTK's settings.ini files as GTK reads them, the
// kdeglobals files, the default schema source and, for a GTK file manager with an X
// display, the display's theme.
ViewBackgroundSources DesktopViewBackgroundSources(FileManager manager);
