// Gtk2ThemeName.h: the icon theme a GTK 2 program such as PCManFM draws from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The name GTK 2 gives a program: the X display's XSETTINGS Net/IconThemeName where a
// settings manager publishes one, else gtk-icon-theme-name in ~/.gtkrc-2.0, else GTK 2's
// default, "hicolor".
std::string Gtk2IconThemeName();

// gtk-icon-theme-name as a gtkrc file's text `rc` sets it (the last setting wins); none
// where it sets none.
std::optional<std::string> GtkrcIconThemeName(std::string_view rc);
