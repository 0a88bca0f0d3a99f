// Gtk2ThemeName.h: the icon theme a GTK 2 program such as PCManFM draws from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/SupportDefs.h"

// Sets `*name` to the name GTK 2 gives a program: the X display's XSETTINGS
// Net/IconThemeName where a settings manager publishes one, else gtk-icon-theme-name in
// ~/.gtkrc-2.0, else GTK 2's default, "hicolor". A ~/.gtkrc-2.0 that is not there or is no
// regular file within 1 MiB counts for nothing; any other failed read of it is the status.
status_t Gtk2IconThemeName(std::string* name);

// gtk-icon-theme-name as a gtkrc file's text `rc` sets it (the last setting wins); none
// where it sets none.
std::optional<std::string> GtkrcIconThemeName(std::string_view rc);
