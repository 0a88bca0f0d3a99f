// Tests of which icon theme is chosen: the display's setting, GTK's settings.ini files,
// GSettings, Adwaita.
#include "platform/linux/icon/IconThemeName.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/linux/GObjectPtr.h"
#include "support/InterfaceSchema.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/XServer.h"

namespace {

// What a settings.ini holds when it names `theme`.
std::string Naming(const std::string& theme)
{
    // The key counts only under [Settings], so the group header is part of the text, and the last
    // newline ends the key's line.
    return "[Settings]\ngtk-icon-theme-name=" + theme + "\n";
}

// A slash anywhere, even at the end, rules a name out, and so does being exactly "." or ".."; dots
// within a longer name do not, so "..." and "a..b" pass.
TEST(IconThemeName, OnlyAFolderOfItsOwnIsAName)
{
    const struct {
        const char* name;
        bool is_name;
    } cases[] = {
        {"Adwaita", true},   {"breeze-dark", true}, {".hidden", true}, {"...", true},
        {"a..b", true},      {".", false},          {"..", false},     {"/", false},
        {"a/b", false},      {"../x", false},       {"/usr/share/icons/hicolor", false},
        {"trailing/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsIconThemeName(c.name), c.is_name) << c.name;
}

// Calls HeadlessIconThemeName in this process, with the files, the schema source and the backend
// handed over in IconThemeSources. The display tests further down start a probe process instead,
// as each of their rows needs an environment of its own.
TEST(IconThemeName, WithoutADisplayFollowsGtksOrder)
{
    const struct {
        const char* what;
        // A later file wins over an earlier one: System then User gives "User", while System then
        // an empty file still gives "System", because a file without the key changes nothing.
        std::vector<std::string> files;  // settings.ini files, in GTK's reading order
        bool gsettings;                  // GSettings names "FromGSettings"
        const char* expected;
    } cases[] = {
        {"nothing", {}, false, "Adwaita"},
        {"empty files", {"", ""}, false, "Adwaita"},
        {"the user's settings.ini", {Naming("User")}, false, "User"},
        {"the system's settings.ini", {Naming("System"), ""}, false, "System"},
        {"both: the user's wins", {Naming("System"), Naming("User")}, false, "User"},
        {"two system folders: the later wins, as in GTK", {Naming("First"), Naming("Second"), ""},
         false, "Second"},
        {"GSettings only", {}, true, "FromGSettings"},
        {"settings.ini beats GSettings", {Naming("User")}, true, "User"},
        {"a file without the key names nothing",
         {Naming("System"), "[Settings]\ngtk-theme-name=X\n"}, false, "System"},
        {"a file GTK cannot parse counts for nothing",
         {Naming("System"), "garbage\n" + Naming("Bad")}, true, "System"},
        {"the key in another group", {"[Other]\ngtk-icon-theme-name=X\n"}, true, "FromGSettings"},
        {"a theme that is not installed is still the name", {Naming("NoSuchTheme")}, true,
         "NoSuchTheme"},
        {"a path names nothing", {Naming("System"), Naming("../../tmp/x")}, true, "System"},
        {"nor does \"..\"", {Naming("..")}, true, "FromGSettings"},
        {"nor does \".\"", {Naming(".")}, false, "Adwaita"},
    };
    // The memory backend starts empty and nothing writes to it, so reading the key gives the
    // schema's default, which is the name passed here.
    const InterfaceSchema schema("FromGSettings");
    ASSERT_TRUE(schema.Compiled());
    // The null parent keeps the schemas installed on the machine out of the lookup. The source is
    // no GObject, so GObjectPtr cannot hold it and the test drops its reference by hand after the
    // loop.
    GSettingsSchemaSource* source = g_settings_schema_source_new_from_directory(
        schema.Folder().c_str(), nullptr, FALSE, nullptr);
    ASSERT_NE(source, nullptr);
    const GObjectPtr<GSettingsBackend> memory(g_memory_settings_backend_new());
    for (const auto& c : cases) {
        TempDir dir;
        IconThemeSources sources;
        // Each list starts with a path that does not exist, so every row also shows that a missing
        // file is passed over without an error; the row "nothing" has this path alone.
        sources.settings_files.push_back(dir / "missing.ini");
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            sources.settings_files.push_back(dir / (std::to_string(i) + ".ini"));
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before the theme is looked up.
            std::ofstream(sources.settings_files.back()) << c.files[i];
        }
        // A null source stands for a system without the schema. The backend is given either way,
        // so the schema alone decides whether GSettings can name a theme.
        sources.schemas = c.gsettings ? source : nullptr;
        sources.backend = memory.get();
        std::string name;
        EXPECT_EQ(HeadlessIconThemeName(sources, &name), B_OK) << c.what;
        EXPECT_EQ(name, c.expected) << c.what;
    }
    g_settings_schema_source_unref(source);
}

// A Wayland compositor's socket that takes connections into its queue and never answers,
// as a compositor that hangs: the queue holds one, so later connections find it full.
class SilentCompositor {
public:
    explicit SilentCompositor(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // On Linux sun_path has 108 bytes, so at most 107 are copied and the zeroed struct
        // supplies the terminator; the path has to fit in that.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        // The chain stops at the first failure, so bind and listen do not run on a descriptor of
        // -1, and listening_ is true only when all three calls worked.
        listening_ = fd_ >= 0 &&
                     bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     listen(fd_, 0) == 0;
    }
    ~SilentCompositor()
    {
        // Closing the descriptor does not remove the socket file, which stays in the folder it was
        // bound in.
        if (fd_ >= 0)
            close(fd_);
    }
    // A copy would close the same descriptor a second time.
    SilentCompositor(const SilentCompositor&) = delete;
    SilentCompositor& operator=(const SilentCompositor&) = delete;

    // To be asserted before any probe runs: without a listening socket the rows would exercise the
    // case of no compositor.
    bool Listening() const { return listening_; }

private:
    int fd_;
    bool listening_ = false;
};

// The theme a fresh process chooses with the environment `env` (DISPLAY unset unless given).
RunResult ProbeWith(const std::vector<std::string>& env)
{
    // The env program drops the inherited display variables, then applies the caller's entries. It
    // reads options only before the first assignment, so a caller's own "-u" has to stand at the
    // front of `env`.
    std::vector<std::string> argv = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"};
    argv.insert(argv.end(), env.begin(), env.end());
    // The probe comes last because env runs the first argument that is neither an option nor an
    // assignment.
    argv.push_back(ICON_THEME_NAME_PROBE);
    RunOptions options;
    options.time_limit = std::chrono::seconds(10);  // fails a probe that hangs
    return RunProgram(argv, options);
}

TEST(IconThemeName, WithADisplayItsSettingWins)
{
    XServer x;
    if (!x.Running())
        GTEST_SKIP() << "Xvfb cannot start here";
    // `nothing` stays empty and is used where a row has no settings.ini. Leaving the XDG variables
    // unset instead would bring in the defaults, ~/.config and /etc/xdg, and with them the
    // settings of whoever runs the tests.
    TempDir user, system, nothing;
    std::filesystem::create_directories(user / "gtk-3.0");
    std::filesystem::create_directories(system / "gtk-3.0");
    std::ofstream(user / "gtk-3.0/settings.ini") << Naming("FromUserIni");
    std::ofstream(system / "gtk-3.0/settings.ini") << Naming("FromSystemIni");
    const InterfaceSchema schema("FromGSettings");
    ASSERT_TRUE(schema.Compiled());
    // kRefused points at the same running server as kOurs, but with an authority file that does
    // not exist, so the client has no cookie to show.
    enum Display { kNone, kOurs, kRefused };
    struct Case {
        const char* what;
        Display display;
        bool user_ini, system_ini;  // settings.ini files; GSettings is always set
        const char* expected;
    };
    const auto check = [&](const Case& c) {
        std::vector<std::string> env = {
            "GSETTINGS_SCHEMA_DIR=" + schema.Folder(), "GSETTINGS_BACKEND=memory",
            "XDG_CONFIG_HOME=" + (c.user_ini ? user : nothing).Path(),
            "XDG_CONFIG_DIRS=" + (c.system_ini ? system : nothing).Path()};
        if (c.display != kNone) {
            env.push_back("DISPLAY=" + x.Display());
            env.push_back("XAUTHORITY=" + (c.display == kOurs ? x.Authority() : "/nonexistent"));
        }
        const RunResult run = ProbeWith(env);
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.out, std::string(c.expected) + "\n") << c.what;
        // Standard error has to stay empty too, so a warning printed by a library fails the row
        // even where the name is right.
        EXPECT_EQ(run.err, "") << c.what;
    };
    // GTK on X11 reads no GSettings: a settings daemon publishes them over XSETTINGS.
    const Case without_xsettings[] = {
        {"a display without XSETTINGS, settings.ini", kOurs, true, true, "FromUserIni"},
        {"a display without XSETTINGS or settings.ini", kOurs, false, false, "Adwaita"},
    };
    const Case with_xsettings[] = {
        {"XSETTINGS beats settings.ini and GSettings", kOurs, true, true, "FromXsettings"},
        {"without the display, the user's settings.ini", kNone, true, true, "FromUserIni"},
        {"without the display, the system's settings.ini", kNone, false, true, "FromSystemIni"},
        {"without the display or settings.ini, GSettings", kNone, false, false, "FromGSettings"},
        {"a display that refuses us counts as none", kRefused, false, false, "FromGSettings"},
    };
    // These rows have to run before ServeSettings, since the display has a settings manager from
    // then on and nothing in this test takes it away again.
    for (const Case& c : without_xsettings)
        check(c);
    ASSERT_TRUE(x.ServeSettings("Net/IconThemeName \"FromXsettings\""));
    for (const Case& c : with_xsettings)
        check(c);
}

// As GTK on Wayland (checked against it under a headless Weston): GSettings' key as it
// stands, even empty, beats settings.ini; without the schema, settings.ini, then Adwaita.
TEST(IconThemeName, OnWaylandGSettingsWinsWhereACompositorListens)
{
    TempDir runtime, user, nothing;
    std::filesystem::create_directories(user / "gtk-3.0");
    std::ofstream(user / "gtk-3.0/settings.ini") << Naming("FromUserIni");
    // Declared after `runtime`, so the socket is closed before its folder goes. The one socket
    // serves both ways to name it: a bare name is looked up in XDG_RUNTIME_DIR, an absolute path
    // is used as it stands.
    const SilentCompositor compositor(runtime / "wayland-0");
    ASSERT_TRUE(compositor.Listening());
    const InterfaceSchema named("FromGSettings"), empty("");
    ASSERT_TRUE(named.Compiled() && empty.Compiled());
    // The row with "wayland-1" tells the two orders apart: nobody listens there, so the order
    // without a display holds and settings.ini wins, although the schema that wins under a
    // compositor is installed.
    const struct {
        const char* what;
        std::string wayland_display;
        bool runtime_dir;
        const InterfaceSchema* schema;  // nullptr: none installed
        const TempDir& config;
        const char* expected;
    } cases[] = {
        {"a compositor", "wayland-0", true, &named, user, "FromGSettings"},
        {"its socket named by its path", runtime / "wayland-0", false, &named, user,
         "FromGSettings"},
        {"the key empty", "wayland-0", true, &empty, user, ""},
        {"no schema", "wayland-0", true, nullptr, user, "FromUserIni"},
        {"no schema or settings.ini", "wayland-0", true, nullptr, nothing, "Adwaita"},
        {"nothing listens there", "wayland-1", true, &named, user, "FromUserIni"},
        {"no runtime folder to find it in", "wayland-0", false, &named, nothing,
         "FromGSettings"},  // as without a display
    };
    for (const auto& c : cases) {
        std::vector<std::string> env = {"WAYLAND_DISPLAY=" + c.wayland_display,
                                        "GSETTINGS_BACKEND=memory",
                                        "XDG_CONFIG_HOME=" + c.config.Path(),
                                        "XDG_CONFIG_DIRS=" + nothing.Path(),
                                        "XDG_DATA_HOME=" + nothing.Path(),
                                        "XDG_DATA_DIRS=" + nothing.Path()};  // no system schema
        // The "-u" pair goes to the front because ProbeWith places `env` right after its own
        // options; behind the first assignment, env would take "-u" for the program to run.
        if (c.runtime_dir)
            env.push_back("XDG_RUNTIME_DIR=" + runtime.Path());
        else
            env.insert(env.begin(), {"-u", "XDG_RUNTIME_DIR"});
        // The data folders above are empty, so this variable is how a row offers a schema.
        if (c.schema != nullptr)
            env.push_back("GSETTINGS_SCHEMA_DIR=" + c.schema->Folder());
        const RunResult run = ProbeWith(env);
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.out, std::string(c.expected) + "\n") << c.what;
        EXPECT_EQ(run.err, "") << c.what;
    }
}

// The theme a probe on display `x` chooses with each case's folder as XDG_CONFIG_HOME,
// `env` added.
struct ConfigCase {
    // Only refers to the caller's folder, which must outlive the case and still exist when the
    // probe runs.
    const TempDir& config;
    const char* expected;
};

void ExpectOnDisplay(const XServer& x, const std::vector<std::string>& env,
                     const std::vector<ConfigCase>& cases)
{
    // Serves as XDG_CONFIG_DIRS for each probe, so a settings.ini can come only from the row's own
    // folder.
    const TempDir nothing;
    for (const ConfigCase& c : cases) {
        std::vector<std::string> all = {"DISPLAY=" + x.Display(), "XAUTHORITY=" + x.Authority(),
                                        "XDG_CONFIG_HOME=" + c.config.Path(),
                                        "XDG_CONFIG_DIRS=" + nothing.Path()};
        // Appended last: env applies assignments in order, so an entry of the caller's would
        // override one of the same name above.
        all.insert(all.end(), env.begin(), env.end());
        const RunResult run = ProbeWith(all);
        EXPECT_EQ(run.status, 0) << c.expected;
        EXPECT_EQ(run.out, std::string(c.expected) + "\n");
        EXPECT_EQ(run.err, "") << c.expected;
    }
}

// A config folder whose settings.ini names "FromUserIni".
struct UserIni {
    // `dir` is a member and therefore already built when this body runs, although it is declared
    // below.
    UserIni()
    {
        std::filesystem::create_directories(dir / "gtk-3.0");
        std::ofstream(dir / "gtk-3.0/settings.ini") << Naming("FromUserIni");
    }
    TempDir dir;
};

TEST(IconThemeName, ADisplayThatNeverAnswersCountsAsNone)
{
    XServer x;
    if (!x.Running())
        GTEST_SKIP() << "Xvfb cannot start here";
    const UserIni user;
    const TempDir nothing;
    const InterfaceSchema schema("FromGSettings");
    ASSERT_TRUE(schema.Compiled());
    // Comes after Running(), since the server has to be up first. Each probe must then give up
    // waiting by itself within the ten seconds that ProbeWith allows.
    x.Freeze();
    // Without user settings, as without a display: a display would give Adwaita.
    ExpectOnDisplay(x, {"GSETTINGS_SCHEMA_DIR=" + schema.Folder(), "GSETTINGS_BACKEND=memory"},
                    {{user.dir, "FromUserIni"}, {nothing, "FromGSettings"}});
}

// A display whose settings manager names a path instead of a theme names none.
TEST(IconThemeName, ADisplaysPathIsNoName)
{
    XServer x;
    if (!x.Running())
        GTEST_SKIP() << "Xvfb cannot start here";
    const UserIni user;
    const TempDir nothing;
    // The value holds slashes, so it is no theme name, and the choice moves on to settings.ini and
    // from there to Adwaita instead of ending at the display.
    ASSERT_TRUE(x.ServeSettings("Net/IconThemeName \"../../tmp/x\""));
    ExpectOnDisplay(x, {}, {{user.dir, "FromUserIni"}, {nothing, "Adwaita"}});
}

}  // namespace
