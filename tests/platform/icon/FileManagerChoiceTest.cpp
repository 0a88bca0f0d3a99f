// Which file manager a process draws icons for, as GIO's folder opener and the desktop say,
// and the theme a GTK 2 PCManFM takes: run in a probe with scratch XDG folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/XServer.h"

namespace {

// A scratch user whose folders open with `opener` (a desktop file id; "" for none).
class ScratchUser {
public:
    explicit ScratchUser(const std::string& opener)
    {
        std::filesystem::create_directories(home_ / "config");
        std::filesystem::create_directories(home_ / "data/applications");
        if (opener.empty())
            return;
        std::ofstream(home_ / ("data/applications/" + opener))
            << "[Desktop Entry]\nType=Application\nName=Files\nExec=true %U\n"
               "MimeType=inode/directory;\n";
        std::ofstream(home_ / "config/mimeapps.list")
            << "[Default Applications]\ninode/directory=" << opener << "\n";
    }
    void Gtkrc(const std::string& text) { std::ofstream(home_ / ".gtkrc-2.0") << text; }

    // The probe's answer, run with these folders and `env` besides.
    std::string Probe(std::vector<std::string> env) const
    {
        std::vector<std::string> argv = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                                         "XDG_CURRENT_DESKTOP", "HOME=" + home_.Path(),
                                         "XDG_CONFIG_HOME=" + home_ / "config",
                                         "XDG_DATA_HOME=" + home_ / "data",
                                         "XDG_CONFIG_DIRS=" + nothing_.Path(),
                                         "XDG_DATA_DIRS=" + nothing_.Path()};
        argv.insert(argv.end(), env.begin(), env.end());
        argv.push_back(FILE_MANAGER_PROBE);
        RunOptions options;
        options.time_limit = std::chrono::seconds(10);  // fails a probe that hangs
        const RunResult run = RunProgram(argv, options);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        return run.out;
    }

private:
    TempDir home_, nothing_;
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
    for (const auto& c : cases) {
        const ScratchUser user(c.opener);
        std::vector<std::string> env;
        if (*c.desktop != '\0')
            env.push_back(std::string("XDG_CURRENT_DESKTOP=") + c.desktop);
        const std::string out = user.Probe(env);
        EXPECT_EQ(out.substr(0, out.find(' ')), c.expected) << c.opener << " " << c.desktop;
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
