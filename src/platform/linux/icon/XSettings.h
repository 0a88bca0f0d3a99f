// XSettings.h: reads a string setting that an X display's settings manager publishes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The display's answer: whether it could be opened at all, and the setting if published.
struct XSettingsAnswer {
    bool reachable = false;
    std::optional<std::string> value;
};

// Opens the X display `display_name` (as in DISPLAY), reads the string setting `name`
// (e.g. "Net/IconThemeName") from its XSETTINGS manager on the default screen and closes
// the display again. X errors are ignored, and nothing is printed. The read runs on a
// thread of its own: a display that has not answered within one second, or by the time a
// quit signal comes (QuitSignalPending), counts as unreachable, and the thread is left
// waiting until the display answers or the process ends.
XSettingsAnswer ReadXSetting(const char* display_name, std::string_view name);

// The string setting `name` in XSETTINGS' serialised form `data`; none when it is not
// there, not a string, or `data` is malformed.
std::optional<std::string> FindXSetting(std::string_view data, std::string_view name);
