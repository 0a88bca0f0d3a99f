// End-to-end test of the icon theme the program follows on a real X display.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/linux/icon/ThemeIcons.h"
#include "support/ExpectedConversion.h"
#include "support/Files.h"
#include "support/FixtureTheme.h"
#include "support/Reference.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/XServer.h"

namespace {

TEST(DisplayTheme, TheProgramFollowsTheThemeTheDisplayNames)
{
    XServer x;
    if (!x.Running())
        GTEST_SKIP() << "Xvfb cannot start here";
    ASSERT_TRUE(x.ServeSettings("Net/IconThemeName \"Fixture\""));
    // Nautilus' drawing here and in the program, whichever file managers are installed
    // (Caja's text files take an icon GTK finds in its default theme, not the fixture's).
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    FixtureTheme theme;
    TempDir data, config, work;
    ASSERT_EQ(symlink(theme.SearchPath().c_str(), (data / "icons").c_str()), 0);
    std::filesystem::create_directories(config / "gtk-3.0");
    std::ofstream(config / "gtk-3.0/settings.ini")
        << "[Settings]\ngtk-icon-theme-name=NoSuchTheme\n";
    const std::string entry = work / "report.txt";
    std::ofstream(entry) << "a report\n";

    UseIconTheme({theme.SearchPath()}, FixtureTheme::kName);
    const std::string fixture_icon = ExpectedConversion(entry).file;
    UseIconTheme({}, {});

    const auto run = [&](bool with_display) {
        std::vector<std::string> argv = {"env", "-u", "WAYLAND_DISPLAY", "-u", "DISPLAY",
                                         "XDG_DATA_HOME=" + data.Path(),
                                         "XDG_CONFIG_HOME=" + config.Path()};
        if (with_display) {
            argv.push_back("DISPLAY=" + x.Display());
            argv.push_back("XAUTHORITY=" + x.Authority());
        }
        argv.insert(argv.end(), {QUESSEL_BINARY, entry});
        RunOptions options;
        options.time_limit = std::chrono::seconds(10);  // fails a program that hangs
        const RunResult result = RunProgram(argv, options);
        EXPECT_EQ(result.status, 0) << with_display;
        EXPECT_EQ(result.err, "") << with_display;
        return Read(entry + ".trelvix");
    };
    // The display's theme beats settings.ini; without the display settings.ini names a
    // theme that is not installed, so the same entry gets another icon (GTK's default
    // theme's).
    EXPECT_EQ(run(true), fixture_icon);
    const std::string headless = run(false);
    EXPECT_NE(headless, fixture_icon);
    EXPECT_EQ(Lines(headless).size(), 1027u);
    // A display that accepts the connection but never answers counts as none.
    x.Freeze();
    EXPECT_EQ(run(true), headless);
}

// Whether a connection to display `display` (":N") waits in its server's queue, not yet
// taken: the kernel lists such a socket under the server's name, without the listening flag.
bool AConnectionWaits(const std::string& display)
{
    const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    std::ifstream table("/proc/net/unix");
    std::string line;
    while (std::getline(table, line)) {
        const bool named = line.size() > socket.size() &&
                           line.compare(line.size() - socket.size(), socket.size(), socket) == 0;
        if (named && line.find(" 00010000 ") == std::string::npos)
            return true;
    }
    return false;
}

// A quit signal while the display is asked for its theme ends that wait: the entry in
// progress is finished as without a display, and its trace is never cut off part way.
TEST(DisplayTheme, AQuitSignalEndsTheWaitForTheDisplay)
{
    XServer x;
    if (!x.Running())
        GTEST_SKIP() << "Xvfb cannot start here";
    TempDir scratch, work;  // the home and every XDG folder: scratch
    const std::string first = work / "first.txt", second = work / "second.txt";
    std::ofstream(first) << "a report\n";
    std::ofstream(second) << "another report\n";
    std::vector<std::string> env = {"env", "-u", "WAYLAND_DISPLAY", "-u", "DISPLAY"};
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
        env.push_back(std::string(variable) + "=" + scratch.Path());
    std::vector<std::string> headless = env;
    headless.insert(headless.end(), {QUESSEL_BINARY, first});
    const RunResult alone = RunProgram(headless);
    ASSERT_EQ(alone.status, 0);
    const std::string expected = Read(first + ".trelvix");
    std::filesystem::remove(first + ".trelvix");

    x.Freeze();
    std::vector<std::string> argv = env;
    argv.insert(argv.end(), {"DISPLAY=" + x.Display(), "XAUTHORITY=" + x.Authority(),
                             QUESSEL_BINARY, first, second});
    bool sent = false;
    RunOptions options;
    options.time_limit = std::chrono::seconds(20);  // fails a program that hangs
    options.each_tick = [&](pid_t pid) {
        if (!sent && AConnectionWaits(x.Display()))
            sent = kill(pid, SIGTERM) == 0;
        return true;
    };
    const RunResult run = RunProgram(argv, options);
    ASSERT_TRUE(sent) << "the program never asked the display";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The whole trace of the first entry (one line holds an address, so compare the rest),
    // or none: on a loaded machine the entry may outlast the quarter second after which a
    // quitting program sends the rest of its trace to /dev/null.
    const std::vector<std::string> lines = Lines(run.out), expected_lines = Lines(alone.out);
    if (!lines.empty()) {
        ASSERT_EQ(lines.size(), expected_lines.size());
        EXPECT_EQ(lines.front(), expected_lines.front());
        EXPECT_EQ(lines.back(), expected_lines.back());
    }
    // Whole, as without a display; absent only where a loaded machine kept the entry past
    // the quitting bound, which ends the process before the file takes its name.
    if (Exists(first + ".trelvix")) {
        EXPECT_EQ(Read(first + ".trelvix"), expected);
    }
    EXPECT_FALSE(Exists(second + ".trelvix"));
}

}  // namespace
