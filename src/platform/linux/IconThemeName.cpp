// IconThemeName.cpp: the icon theme's name from the display, GTK's settings.ini files or GSettings.
#include "platform/linux/IconThemeName.h"

#include <fcntl.h>
#include <gdk/gdk.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/XSettings.h"

namespace {

constexpr char kDefaultTheme[] = "Adwaita";

struct KeyFileDeleter {
    void operator()(GKeyFile* keys) const { g_key_file_unref(keys); }
};
struct SchemaDeleter {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct DisplayCloser {
    void operator()(GdkDisplay* display) const { gdk_display_close(display); }
};
using DisplayPtr = std::unique_ptr<GdkDisplay, DisplayCloser>;

// The name in one settings.ini; none when GTK would not read the file.
std::optional<std::string> SettingsFileName(const std::string& file)
{
    const std::unique_ptr<GKeyFile, KeyFileDeleter> keys(g_key_file_new());
    if (!g_key_file_load_from_file(keys.get(), file.c_str(), G_KEY_FILE_NONE, nullptr))
        return std::nullopt;
    const GChars name(
        g_key_file_get_string(keys.get(), "Settings", "gtk-icon-theme-name", nullptr));
    return name ? std::optional<std::string>(name.get()) : std::nullopt;
}

// As GTK reads them: each file that names a theme overrides the ones before.
std::optional<std::string> SettingsFilesName(const std::vector<std::string>& files)
{
    std::optional<std::string> name;
    for (const std::string& file : files) {
        if (std::optional<std::string> named = SettingsFileName(file))
            name = std::move(named);
    }
    return name;
}

// GNOME's icon-theme key, when its schema is installed and the key is not empty.
std::optional<std::string> GSettingsName(const IconThemeSources& sources)
{
    if (sources.schemas == nullptr)
        return std::nullopt;
    const std::unique_ptr<GSettingsSchema, SchemaDeleter> schema(
        g_settings_schema_source_lookup(sources.schemas, "org.gnome.desktop.interface", TRUE));
    if (!schema || !g_settings_schema_has_key(schema.get(), "icon-theme"))
        return std::nullopt;
    const GObjectPtr<GSettings> settings(
        g_settings_new_full(schema.get(), sources.backend, nullptr));
    const GChars name(g_settings_get_string(settings.get(), "icon-theme"));
    return name && *name ? std::optional<std::string>(name.get()) : std::nullopt;
}

// Standard error on /dev/null while it lives: libwayland logs a failed connection there itself.
class QuietStderr {
public:
    QuietStderr() : saved_(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3))
    {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        if (null >= 0)
            close(null);
    }
    ~QuietStderr()
    {
        if (saved_ < 0)
            return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

bool IsSet(const char* variable)
{
    return variable != nullptr && *variable != '\0';
}

// The icon theme a Wayland desktop's settings name, as GDK reads them there.
XSettingsAnswer WaylandIconTheme()
{
    XSettingsAnswer answer;
    gdk_set_allowed_backends("wayland");
    const DisplayPtr display(gdk_display_open(nullptr));
    if (!display)
        return answer;
    answer.reachable = true;
    GValue value = G_VALUE_INIT;
    g_value_init(&value, G_TYPE_STRING);
    GdkScreen* screen = gdk_display_get_default_screen(display.get());
    if (gdk_screen_get_setting(screen, "gtk-icon-theme-name", &value) &&
        g_value_get_string(&value) != nullptr)
        answer.value = g_value_get_string(&value);
    g_value_unset(&value);
    return answer;
}

// The display's answer, as GTK would take it: Wayland first where both are set, else X11's
// XSETTINGS. (GDK's own X11 set-up would also load the GL driver where no settings
// manager runs, tens of milliseconds for one name.)
XSettingsAnswer DisplayIconTheme()
{
    const char* wayland = g_getenv("WAYLAND_DISPLAY");
    const char* x11 = g_getenv("DISPLAY");
    if (!IsSet(wayland) && !IsSet(x11))
        return {};
    if (IsSet(wayland)) {
        const QuietStderr quiet;
        if (XSettingsAnswer answer = WaylandIconTheme(); answer.reachable)
            return answer;
    }
    return IsSet(x11) ? ReadXSetting(x11, "Net/IconThemeName") : XSettingsAnswer{};
}

}  // namespace

IconThemeSources DesktopIconThemeSources()
{
    IconThemeSources sources;
    sources.settings_files = {"/usr/share/gtk-3.0/settings.ini", "/etc/gtk-3.0/settings.ini"};
    for (const gchar* const* dir = g_get_system_config_dirs(); *dir != nullptr; ++dir)
        sources.settings_files.push_back(std::string(*dir) + "/gtk-3.0/settings.ini");
    sources.settings_files.push_back(std::string(g_get_user_config_dir()) +
                                     "/gtk-3.0/settings.ini");
    sources.schemas = g_settings_schema_source_get_default();
    return sources;
}

std::string HeadlessIconThemeName(const IconThemeSources& sources)
{
    if (std::optional<std::string> name = SettingsFilesName(sources.settings_files))
        return *name;
    if (std::optional<std::string> name = GSettingsName(sources))
        return *name;
    return kDefaultTheme;
}

std::string DesktopIconThemeName()
{
    const IconThemeSources sources = DesktopIconThemeSources();
    const XSettingsAnswer display = DisplayIconTheme();
    if (!display.reachable)
        return HeadlessIconThemeName(sources);
    // Where the display names none, GTK there reads settings.ini but not GSettings.
    if (display.value)
        return *display.value;
    return SettingsFilesName(sources.settings_files).value_or(kDefaultTheme);
}
