// Gtk2ThemeName.cpp: GTK 2's icon theme name from the display or the user's gtkrc.
#include "platform/linux/icon/Gtk2ThemeName.h"

#include <glib.h>

#include "platform/SmallFile.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/XSettings.h"

namespace {

constexpr std::string_view kKey = "gtk-icon-theme-name";
// A gtkrc holds a few lines; one larger than this is not read.
constexpr std::size_t kGtkrcLimit = 1 << 20;

std::string_view TrimmedLeft(std::string_view text)
{
    // The npos case is split off because substr throws when its start lies past the end; a blank
    // line gives an empty view instead.
    const std::size_t start = text.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// The quoted value of a `gtk-icon-theme-name = "NAME"` line; none for any other line.
std::optional<std::string> LineValue(std::string_view line)
{
    line = TrimmedLeft(line);
    // substr clamps to the line's length, so a line shorter than the key compares unequal. A
    // commented-out setting fails here too, as its '#' comes first.
    if (line.substr(0, kKey.size()) != kKey)
        return std::nullopt;
    line = TrimmedLeft(line.substr(kKey.size()));
    // Also turns away a longer key that merely begins with this one, since its next character is
    // not '='.
    if (line.empty() || line[0] != '=')
        return std::nullopt;
    line = TrimmedLeft(line.substr(1));
    if (line.empty() || line[0] != '"')
        return std::nullopt;
    const std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    // For "Tango" in quotes, close is 6 and the name is the 5 characters from index 1. Text after
    // the closing quote is ignored, and an empty pair of quotes gives an empty name, not none.
    return std::string(line.substr(1, close - 1));
}

}  // namespace

std::optional<std::string> GtkrcIconThemeName(std::string_view rc)
{
    std::optional<std::string> name;
    while (!rc.empty()) {
        const std::size_t end = rc.find('\n');
        // A later line without a usable value leaves the earlier name standing. With no newline
        // left, end is npos and substr takes the whole rest.
        if (std::optional<std::string> value = LineValue(rc.substr(0, end)))
            name = std::move(value);
        if (end == std::string_view::npos)
            break;
        rc.remove_prefix(end + 1);
    }
    return name;
}

status_t Gtk2IconThemeName(std::string* name)
{
    const char* display = g_getenv("DISPLAY");
    if (display != nullptr && *display != '\0') {
        if (XSettingsAnswer answer = ReadXSetting(display, "Net/IconThemeName"); answer.value) {
            *name = std::move(*answer.value);
            return B_OK;
        }
    }
    const GChars rc_file(g_build_filename(g_get_home_dir(), ".gtkrc-2.0", nullptr));
    std::string text;
    if (const status_t read = ReadSmallFile(rc_file.get(), kGtkrcLimit, text); read != B_OK) {
        if (!IsNoSmallFile(read))
            return read;
        // Empty text sets no name, so a missing file ends at the default below.
        text.clear();
    }
    *name = GtkrcIconThemeName(text).value_or("hicolor");
    return B_OK;
}
