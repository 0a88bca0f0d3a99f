// ViewBackground.cpp: the file manager's view colour from its toolkit's settings and themes.
#include "platform/linux/icon/ViewBackground.h"

#include <charconv>
#include <memory>

#include "platform/SmallFile.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/IconThemeName.h"
#include "platform/linux/icon/KdeConfig.h"
#include "platform/linux/icon/KdeIconTheme.h"
#include "platform/linux/icon/XSettings.h"

namespace {

// A settings.ini or a kdeglobals holds a few hundred lines; one larger than this is not
// read.
constexpr std::size_t kSettingsFileLimit = 1 << 20;

constexpr OpaqueColour kWhite = {255, 255, 255};

// The view colours of the themes known, as each one's style sheet sets theme_base_color
// (GTK 3.24's built-in Adwaita and the mate-themes of Debian 12, read from their CSS) or,
// for libadwaita 1.2, view_bg_color.
struct KnownTheme {
    std::string_view name;
    OpaqueColour light;
    OpaqueColour dark;
};
constexpr KnownTheme kKnownThemes[] = {
    {"Adwaita", kWhite, {0x2d, 0x2d, 0x2d}},
    {"Adwaita-dark", {0x2d, 0x2d, 0x2d}, {0x2d, 0x2d, 0x2d}},
    {"HighContrast", kWhite, kWhite},
    {"Menta", {0xf7, 0xf7, 0xf7}, {0xf7, 0xf7, 0xf7}},
    {"BlueMenta", {0xf7, 0xf7, 0xf7}, {0xf7, 0xf7, 0xf7}},
    {"BlackMATE", {0x3b, 0x3b, 0x3e}, {0x3b, 0x3b, 0x3e}},
    {"TraditionalOk", kWhite, kWhite},
    {"TraditionalGreen", kWhite, kWhite},
    {"YaruOk", kWhite, kWhite},
    {"YaruGreen", kWhite, kWhite},
};
constexpr KnownTheme kLibadwaita = {"libadwaita", kWhite, {0x1e, 0x1e, 0x1e}};
// Breeze's colour scheme: [Colors:View] BackgroundNormal=255,255,255.
constexpr OpaqueColour kBreezeView = kWhite;

// Sets `*text` to the file's bytes, left empty where it is not there for the user
// (IsNoSmallFile).
status_t ReadSettingsFile(FileSystem& files, const std::string& path, std::string* text)
{
    // Cleared first so that nothing from an earlier call remains, and cleared again after a failed
    // read so that no caller parses part of a file.
    text->clear();
    const status_t read = ReadSmallFile(files, path.c_str(), kSettingsFileLimit, *text);
    if (read != B_OK)
        text->clear();
    // A file that is not there gives B_OK with empty text, so callers see it exactly as an empty
    // file; any other failure goes back to them as it is.
    return read == B_OK || IsNoSmallFile(read) ? B_OK : read;
}

struct GtkSettings {
    // Without a value until some file names a non-empty theme; ReadViewBackground tells by this
    // whether to go on to its next source.
    std::optional<std::string> theme;
    bool prefer_dark = false;
};

// What GTK 3's settings.ini files set, a later file overriding an earlier one key by key.
status_t ReadGtkSettings(FileSystem& files, const std::vector<std::string>& paths,
                         GtkSettings* settings)
{
    for (const std::string& path : paths) {
        std::string text;
        if (const status_t read = ReadSettingsFile(files, path, &text); read != B_OK)
            return read;
        // A new key file for each path: keys of one file must not show up when the next is
        // queried, as the overriding is done in `settings`.
        const std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> keys(g_key_file_new(),
                                                                         &g_key_file_free);
        // A file that does not parse is skipped whole and the settings found so far stay, whereas
        // a failed read above ends the loop.
        if (text.empty() || !g_key_file_load_from_data(keys.get(), text.data(), text.size(),
                                                       G_KEY_FILE_NONE, nullptr))
            continue;
        const GChars theme(g_key_file_get_string(keys.get(), "Settings", "gtk-theme-name", nullptr));
        if (theme && *theme.get() != '\0')
            settings->theme = theme.get();
        // The getter returns FALSE for a missing or malformed key as well as for a real false, so
        // only the error tells them apart. With true in the first file and no such key in the
        // second, the result stays true; with false in the second it becomes false.
        GError* failure = nullptr;
        const gboolean dark = g_key_file_get_boolean(
            keys.get(), "Settings", "gtk-application-prefer-dark-theme", &failure);
        if (failure == nullptr)
            settings->prefer_dark = dark;
        g_clear_error(&failure);
    }
    return B_OK;
}

// A string key of org.gnome.desktop.interface as it stands, where its schema has it.
std::optional<std::string> InterfaceSetting(const ViewBackgroundSources& sources, const char* key)
{
    if (sources.schemas == nullptr)
        return std::nullopt;
    const std::unique_ptr<GSettingsSchema, decltype(&g_settings_schema_unref)> schema(
        g_settings_schema_source_lookup(sources.schemas, "org.gnome.desktop.interface", TRUE),
        &g_settings_schema_unref);
    // GLib aborts the process when a GSettings object is asked for a key its schema lacks, so both
    // the schema and the key are checked before one is made.
    if (!schema || !g_settings_schema_has_key(schema.get(), key))
        return std::nullopt;
    // The null path makes GSettings use the path that the schema itself fixes.
    const GObjectPtr<GSettings> settings(
        g_settings_new_full(schema.get(), sources.backend, nullptr));
    const GChars value(g_settings_get_string(settings.get(), key));
    return value ? std::optional<std::string>(value.get()) : std::nullopt;
}

// kdeglobals' [Colors:View] BackgroundNormal, the last file setting a colour winning.
status_t ReadKdeView(FileSystem& files, const std::vector<std::string>& paths,
                     OpaqueColour* background)
{
    *background = kBreezeView;
    for (const std::string& path : paths) {
        std::string text;
        if (const status_t read = ReadSettingsFile(files, path, &text); read != B_OK)
            return read;
        const std::optional<std::string> value =
            KdeConfigValue(text, "Colors:View", "BackgroundNormal");
        // A missing or malformed colour leaves the previous one standing: with "10,20,30" in the
        // first file and "10,20" in the second, the result is 10, 20, 30.
        if (const std::optional<OpaqueColour> colour = value ? KdeColour(*value) : std::nullopt)
            *background = *colour;
    }
    return B_OK;
}

// One channel of a kdeglobals colour: digits with blanks around them, at most 255.
std::optional<uint8> KdeChannel(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    // Text that is empty or all blanks has no first character to cut from, so it is refused before
    // the substr.
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, last - first + 1);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole trimmed text: " 42 " gives 42, while "4 2" and "42x" stop
    // early, "-1" does not parse as unsigned, and 256 parses but is out of range.
    if (error != std::errc() || end != text.data() + text.size() || value > 255)
        return std::nullopt;
    return uint8(value);
}

}  // namespace

OpaqueColour GtkThemeViewBackground(std::string_view theme, bool dark)
{
    // Names must match exactly, case included. Adwaita-dark has the same colour in both columns,
    // so `dark` makes no difference to it.
    for (const KnownTheme& known : kKnownThemes) {
        if (known.name == theme)
            return dark ? known.dark : known.light;
    }
    return kWhite;
}

std::optional<OpaqueColour> KdeColour(std::string_view value)
{
    uint8 channels[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = value.find(',');
        // The first two channels must end at a comma and the third must not. "1,2" fails in the
        // second round, which finds no comma, and "1,2,3,4" in the third, which finds one.
        if ((comma == std::string_view::npos) != (i == 2))
            return std::nullopt;
        const std::optional<uint8> channel = KdeChannel(value.substr(0, comma));
        if (!channel)
            return std::nullopt;
        channels[i] = *channel;
        value.remove_prefix(i == 2 ? value.size() : comma + 1);
    }
    return OpaqueColour{channels[0], channels[1], channels[2]};
}

status_t ReadViewBackground(FileSystem& files, FileManager manager,
                            const ViewBackgroundSources& sources, OpaqueColour* background)
{
    switch (manager) {
    case FileManager::kNautilus: {
        // A setting that could not be read is an empty optional, which compares unequal, so it
        // gives the light colour just as any other value does.
        const bool dark = InterfaceSetting(sources, "color-scheme") == "prefer-dark";
        *background = dark ? kLibadwaita.dark : kLibadwaita.light;
        return B_OK;
    }
    case FileManager::kDolphin:
        return ReadKdeView(files, sources.kde_globals, background);
    case FileManager::kPcmanfmQt:
        *background = kWhite;
        return B_OK;
    case FileManager::kThunar:
    case FileManager::kPcmanfm:
    case FileManager::kNemo:
    case FileManager::kCaja:
        break;
    }
    GtkSettings settings;
    // Read even where the display names the theme, because the preference for the dark variant
    // comes from these files alone.
    if (const status_t read = ReadGtkSettings(files, sources.settings_files, &settings);
        read != B_OK)
        return read;
    // Each later source is asked only while no theme is set, so the order of these steps is the
    // order of precedence.
    std::optional<std::string> theme = sources.display_theme;
    if (!theme)
        theme = settings.theme;
    // With a display, GTK reads settings.ini but not GSettings.
    if (!theme && !sources.display_reachable)
        theme = InterfaceSetting(sources, "gtk-theme");
    *background = GtkThemeViewBackground(theme.value_or("Adwaita"), settings.prefer_dark);
    return B_OK;
}

ViewBackgroundSources DesktopViewBackgroundSources(FileManager manager)
{
    ViewBackgroundSources sources;
    const IconThemeSources gtk = DesktopIconThemeSources();
    sources.settings_files = gtk.settings_files;
    sources.schemas = gtk.schemas;
    if (manager == FileManager::kDolphin)
        sources.kde_globals = KdeGlobalsFiles();
    const char* display = g_getenv("DISPLAY");
    // Asking the display can take up to a second, so it is left out for the managers whose colour
    // does not depend on the GTK theme.
    if (manager != FileManager::kNautilus && manager != FileManager::kDolphin &&
        manager != FileManager::kPcmanfmQt && display != nullptr && *display != '\0')
        {
        XSettingsAnswer answer = ReadXSetting(display, "Net/ThemeName");
        // Kept apart from the theme: a display that answers without naming one still rules out
        // GSettings' gtk-theme, while one that times out leaves both fields unset and lets it
        // count.
        sources.display_reachable = answer.reachable;
        sources.display_theme = std::move(answer.value);
    }
    return sources;
}
