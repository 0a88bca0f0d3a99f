// IconThemeName.h: which icon theme the file manager uses, as GTK would choose it.
#pragma once

#include <gio/gio.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/SupportDefs.h"

// Where GTK finds the icon theme's name besides the display: settings.ini and GSettings
// (which is also what a Wayland display gives).
struct IconThemeSources {
    // GTK's settings.ini files in the order GTK reads them: a later one overrides.
    std::vector<std::string> settings_files;
    // Where the schema org.gnome.desktop.interface may be; nullptr: nowhere.
    GSettingsSchemaSource* schemas = nullptr;
    // The GSettings backend; nullptr: the default one.
    GSettingsBackend* backend = nullptr;
};

// Whether a source's value can name a theme: a theme is a folder of its own in the icon
// folders, so a name holding a '/', or "." or "..", would reach some other folder. Such a
// value counts as naming none.
bool IsIconThemeName(std::string_view name);

// GTK's own sources on this machine: its settings.ini files (its data folder, /etc,
// each $XDG_CONFIG_DIRS, then $XDG_CONFIG_HOME) and the default schema source.
IconThemeSources DesktopIconThemeSources();

// Sets `*name` to the name without a display: the last settings.ini holding
// gtk-icon-theme-name, else GSettings' icon-theme, else "Adwaita". A settings.ini that is
// not there, cannot be parsed or is no regular file within 1 MiB counts for nothing, as
// for GTK; any other failed read of one (EIO, EACCES, ...) is the status, `*name` unset,
// where GTK would quietly take another theme.
status_t HeadlessIconThemeName(const IconThemeSources& sources, std::string* name);

// Sets `*name` to the name GTK gives an application on the desktop: with a display that
// can be opened (DISPLAY or WAYLAND_DISPLAY), its setting (XSETTINGS; on Wayland
// GSettings' icon-theme), else settings.ini, else "Adwaita"; without one,
// HeadlessIconThemeName. The display is closed again before this returns. A failed read
// of a settings.ini is the status, as for HeadlessIconThemeName.
status_t DesktopIconThemeName(std::string* name);
