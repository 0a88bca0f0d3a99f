// IconThemeName.cpp: the icon theme's name from the display, GTK's settings.ini files or GSettings.
#include "platform/linux/icon/IconThemeName.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/SmallFile.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/XSettings.h"

namespace {

constexpr char kDefaultTheme[] = "Adwaita";
// A settings.ini holds a few lines; one larger than this is not read.
constexpr std::size_t kSettingsFileLimit = 1 << 20;

struct KeyFileDeleter {
    void operator()(GKeyFile* keys) const { g_key_file_unref(keys); }
};
struct SchemaDeleter {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};

// Sets `*name` to the name in one settings.ini, read once without blocking and parsed from
// memory, where it names one; leaves it where the file names none, cannot be parsed, or is
// no regular file within the bound (IsNoSmallFile). Any other failed read is its status.
status_t ReadSettingsFileName(const std::string& file, std::optional<std::string>* name)
{
    std::string text;
    if (const status_t read = ReadSmallFile(file.c_str(), kSettingsFileLimit, text);
        read != B_OK)
        return IsNoSmallFile(read) ? B_OK : read;
    const std::unique_ptr<GKeyFile, KeyFileDeleter> keys(g_key_file_new());
    if (!g_key_file_load_from_data(keys.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr))
        return B_OK;
    const GChars named(
        g_key_file_get_string(keys.get(), "Settings", "gtk-icon-theme-name", nullptr));
    if (named && IsIconThemeName(named.get()))
        *name = named.get();
    return B_OK;
}

// Sets `*name` to the settings files' name as GTK reads them (each file that names a theme
// overrides the ones before); none where none names one. The status of a failed read.
status_t ReadSettingsFilesName(const std::vector<std::string>& files,
                               std::optional<std::string>* name)
{
    name->reset();
    for (const std::string& file : files) {
        if (const status_t read = ReadSettingsFileName(file, name); read != B_OK)
            return read;
    }
    return B_OK;
}

// GNOME's icon-theme key as it stands, when its schema is installed with the key.
std::optional<std::string> GSettingsValue(const IconThemeSources& sources)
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
    return name ? std::optional<std::string>(name.get()) : std::nullopt;
}

// The key when it is not empty.
std::optional<std::string> GSettingsName(const IconThemeSources& sources)
{
    std::optional<std::string> name = GSettingsValue(sources);
    return name && !name->empty() ? name : std::nullopt;
}

bool IsSet(const char* variable)
{
    return variable != nullptr && *variable != '\0';
}

// Whether a compositor listens where libwayland would connect: $WAYLAND_DISPLAY, relative
// to $XDG_RUNTIME_DIR unless absolute. Only the connection is made, never a request, so a
// compositor that does not answer cannot hold the program up; one whose queue of
// connections is full is listening too.
bool CompositorListens(const char* display)
{
    std::string path = display;
    if (path[0] != '/') {
        const char* runtime = g_getenv("XDG_RUNTIME_DIR");
        if (!IsSet(runtime))
            return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const bool listening = connect(fd, reinterpret_cast<const sockaddr*>(&address),
                                   sizeof address) == 0 ||
                           errno == EAGAIN;
    close(fd);
    return listening;
}

// The display's answer, as GTK would take it: Wayland first where both are set, else X11's
// XSETTINGS. On Wayland GDK takes the name from GSettings, the key as it stands. (GDK's
// own set-up is not used: on Wayland it waits without limit for a compositor that does not
// answer, and on X11 it would also load the GL driver where no settings manager runs,
// tens of milliseconds for one name.)
XSettingsAnswer DisplayIconTheme(const IconThemeSources& sources)
{
    const char* wayland = g_getenv("WAYLAND_DISPLAY");
    const char* x11 = g_getenv("DISPLAY");
    if (IsSet(wayland) && CompositorListens(wayland))
        return {true, GSettingsValue(sources)};
    if (!IsSet(x11))
        return {};
    XSettingsAnswer answer = ReadXSetting(x11, "Net/IconThemeName");
    if (answer.value && !IsIconThemeName(*answer.value))
        answer.value.reset();
    return answer;
}

}  // namespace

bool IsIconThemeName(std::string_view name)
{
    return name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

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

status_t HeadlessIconThemeName(const IconThemeSources& sources, std::string* name)
{
    std::optional<std::string> named;
    if (const status_t read = ReadSettingsFilesName(sources.settings_files, &named);
        read != B_OK)
        return read;
    *name = named ? *named : GSettingsName(sources).value_or(kDefaultTheme);
    return B_OK;
}

status_t DesktopIconThemeName(std::string* name)
{
    IconThemeSources sources = DesktopIconThemeSources();
    const XSettingsAnswer display = DisplayIconTheme(sources);
    if (display.value) {
        *name = *display.value;
        return B_OK;
    }
    // Where the display names none, GTK there reads settings.ini but not GSettings.
    if (display.reachable)
        sources.schemas = nullptr;
    return HeadlessIconThemeName(sources, name);
}
