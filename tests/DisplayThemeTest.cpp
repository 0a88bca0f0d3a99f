// End-to-end test of the icon theme the program follows on a real X display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/linux/icon/ThemeIcons.h"
#include "support/ExpectedConversion.h"
#include "support/Files.h"
#include "support/FixtureTheme.h"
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

}  // namespace
