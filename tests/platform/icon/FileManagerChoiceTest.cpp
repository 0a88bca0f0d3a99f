// Which file manager a process draws icons for, as GIO's folder opener and the desktop say,
// and the theme a GTK 2 PCManFM takes: run in a probe with scratch XDG folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/XServer.h"

namespace {

// A scratch user whose folders open with `opener` (a desktop file id; "" for none), on a
// scratch system: its config dirs are `etc/xdg`, its data dirs `usr/share`.
class ScratchUser {
public:
    explicit ScratchUser(const std::string& opener)
    {
        for (const char* folder : {"config", "data/applications", "etc/xdg", "usr/share/applications"})
            std::filesystem::create_directories(home_ / folder);
        if (opener.empty())
            return;
        Install("data/applications/" + opener);
        Write("config/mimeapps.list", "[Default Applications]\ninode/directory=" + opener + "\n");
    }
    // A desktop file that can open folders at `path` in the scratch home.
    void Install(const std::string& path)
    {
        Write(path, "[Desktop Entry]\nType=Application\nName=Files\nExec=true %U\n"
                    "MimeType=inode/directory;\n");
    }
    void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(home_ / path) << text;
    }
    void Gtkrc(const std::string& text) { Write(".gtkrc-2.0", text); }

    // The probe's answer, run with these folders and `env` besides.
    std::string Probe(std::vector<std::string> env) const
    {
        std::vector<std::string> argv = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                                         "XDG_CURRENT_DESKTOP", "HOME=" + home_.Path(),
                                         "XDG_CONFIG_HOME=" + home_ / "config",
                                         "XDG_DATA_HOME=" + home_ / "data",
                                         "XDG_CONFIG_DIRS=" + home_ / "etc/xdg",
                                         "XDG_DATA_DIRS=" + home_ / "usr/share"};
        argv.insert(argv.end(), env.begin(), env.end());
        argv.push_back(FILE_MANAGER_PROBE);
        RunOptions options;
        options.time_limit = std::chrono::seconds(10);  // fails a probe that hangs
        const RunResult run = RunProgram(argv, options);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        return run.out;
    }

    // The name of the file manager the probe draws for, on the desktop `desktop`.
    std::string FileManagerOn(const std::string& desktop) const
    {
        std::vector<std::string> env;
        if (!desktop.empty())
            env.push_back("XDG_CURRENT_DESKTOP=" + desktop);
        const std::string out = Probe(env);
        return out.substr(0, out.find(' '));
    }

private:
    TempDir home_;
};

TEST(FileManagerChoice, TheFolderOpenerThenTheDesktopThenNautilus)
{
    const struct {
        const char* opener;
        const char* desktop;
        const char* expected;  // the file manager's name
    } cases[] = {
        {"thunar.desktop", "KDE", "Thunar"},             // the opener beats the desktop
        {"org.gnome.Nautilus.desktop", "", "Nautilus"},
        {"caja-folder-handler.desktop", "", "Caja"},
        {"krusader.desktop", "MATE", "Caja"},            // an opener we do not know
        {"", "X-Cinnamon", "Nemo"},
        {"", "", "Nautilus"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScratchUser(c.opener).FileManagerOn(c.desktop), c.expected)
            << c.opener << " " << c.desktop;
}

// The folder handlers Debian's packages of the six file managers install, sorted.
constexpr const char* kFolderHandlers[] = {
    "caja-folder-handler.desktop", "nemo.desktop", "org.gnome.Nautilus.desktop",
    "org.kde.dolphin.desktop", "pcmanfm.desktop", "thunar.desktop"};

// A scratch system with the six file managers installed, and the cache of which
// application opens what as update-desktop-database writes it, in its sorted order.
void InstallEveryFileManager(ScratchUser& user)
{
    std::string cache = "[MIME Cache]\ninode/directory=";
    for (const char* id : kFolderHandlers) {
        user.Install(std::string("usr/share/applications/") + id);
        cache += std::string(id) + ";";
    }
    user.Write("usr/share/applications/mimeinfo.cache", cache + "\n");
}

// With every file manager installed and none chosen, GIO's pick is only the first in its
// sorted cache (Caja's folder handler): the desktop the user is in decides.
TEST(FileManagerChoice, WithSeveralInstalledAndNoneChosenTheDesktopDecides)
{
    ScratchUser user("");
    InstallEveryFileManager(user);
    const struct {
        const char* desktop;
        const char* expected;
    } cases[] = {
        {"GNOME", "Nautilus"}, {"XFCE", "Thunar"}, {"KDE", "Dolphin"}, {"LXDE", "PCManFM"},
        {"X-Cinnamon", "Nemo"}, {"MATE", "Caja"},
        {"", "Caja"},  // no desktop: GIO's pick
    };
    for (const auto& c : cases)
        EXPECT_EQ(user.FileManagerOn(c.desktop), c.expected) << c.desktop;
}

// A default named in the MIME applications lists, in the freedesktop order: the user's
// lists before the system's, a desktop's own list before the plain one in each folder, an
// opener that is not installed passed over for the next one named.
TEST(FileManagerChoice, AChosenOpenerBeatsTheDesktopInTheListsOrder)
{
    const auto chosen = [](const std::string& id) {
        return "[Default Applications]\ninode/directory=" + id + "\n";
    };
    const struct {
        const char* list;  // where the scratch home has it
        std::string text;
        const char* desktop;
        const char* expected;
    } cases[] = {
        {"config/mimeapps.list", chosen("nemo.desktop"), "GNOME", "Nemo"},
        {"config/mimeapps.list", chosen("gone.desktop;caja-folder-handler.desktop"), "XFCE",
         "Caja"},
        {"config/xfce-mimeapps.list", chosen("thunar.desktop"), "XFCE", "Thunar"},
        {"config/xfce-mimeapps.list", chosen("thunar.desktop"), "GNOME", "Dolphin"},
        {"etc/xdg/mimeapps.list", chosen("pcmanfm.desktop"), "KDE", "PCManFM"},
        {"usr/share/applications/gnome-mimeapps.list", chosen("org.gnome.Nautilus.desktop"),
         "ubuntu:GNOME", "Nautilus"},
        {"data/applications/mimeapps.list", chosen("thunar.desktop"), "", "Thunar"},
        {"config/mimeapps.list", "[Default Applications\n" + chosen("nemo.desktop"), "MATE",
         "Dolphin"},  // a list GLib cannot parse names nothing
    };
    for (const auto& c : cases) {
        ScratchUser user("");
        InstallEveryFileManager(user);
        // Every case but the first three has the user's plain list choose Dolphin, or an
        // opener that is gone, behind the list the case writes.
        user.Write("usr/share/applications/mimeapps.list", chosen("org.kde.dolphin.desktop"));
        user.Write("config/mimeapps.list", chosen("gone.desktop"));
        user.Write(c.list, c.text);
        EXPECT_EQ(user.FileManagerOn(c.desktop), c.expected) << c.list << " " << c.desktop;
    }
}

TEST(FileManagerChoice, Gtk2PcmanfmTakesXSettingsThenItsGtkrc)
{
    ScratchUser user("pcmanfm.desktop");
    EXPECT_EQ(user.Probe({}), "PCManFM hicolor\n");  // GTK 2's default
    user.Gtkrc("gtk-icon-theme-name=\"FromGtkrc\"\n");
    EXPECT_EQ(user.Probe({}), "PCManFM FromGtkrc\n");
    XServer x;
    if (!x.Running())
        GTEST_SKIP() << "Xvfb cannot start here";
    const std::vector<std::string> display = {"DISPLAY=" + x.Display(),
                                              "XAUTHORITY=" + x.Authority()};
    // A display whose settings manager names no theme leaves the gtkrc's.
    EXPECT_EQ(user.Probe(display), "PCManFM FromGtkrc\n");
    ASSERT_TRUE(x.ServeSettings("Net/IconThemeName \"FromXSettings\""));
    EXPECT_EQ(user.Probe(display), "PCManFM FromXSettings\n");
}

}  // namespace
