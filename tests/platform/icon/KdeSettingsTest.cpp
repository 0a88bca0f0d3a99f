// Tests of what KDE's file manager reads from KDE's configuration files: one value in
// their format, the icon theme from kdeglobals, a desktop entry's or a folder's icon; and
// the icon theme LXQt's file manager reads from LXQt's files of the same format.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/FileSystem.h"
#include "platform/linux/icon/DesktopEntryIcon.h"
#include "platform/linux/icon/FileManagerTheme.h"
#include "platform/linux/icon/FolderOpener.h"
#include "platform/linux/icon/KdeConfig.h"
#include "platform/linux/icon/KdeIconTheme.h"
#include "platform/linux/icon/LxqtIconTheme.h"
#include "support/FakeFileSystem.h"
#include "support/TempDir.h"

namespace {

// Puts small configuration files into temporary folders, points the XDG variables or a list of
// paths at them, and checks which theme or icon name comes out. KdeConfigValue is tested on plain
// text first; the theme tests rest on the same format of groups and keys and add the question of
// which file wins. ScopedVariable changes the environment of the test process itself, so it must
// be in place before the code that reads the variables is called. FaultyFileSystem supplies the
// errors that real files would not give on demand.
void Write(const std::string& path, const std::string& text)
{
    // An ofstream creates a file but no folder, so the parents are made first; folders that
    // already exist are no error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Sets an environment variable for one scope and puts the earlier value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        // The value is copied before the variable is changed, because the pointer from getenv may
        // not survive setenv or unsetenv.
        if (const char* earlier = std::getenv(name))
            earlier_ = earlier;
        // Without a value the variable is removed, which is not the same as setting it to an empty
        // text.
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        // An empty optional means that the variable was not set before, so it is removed again
        // rather than left behind empty.
        if (earlier_)
            setenv(name_, earlier_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the earlier value a second time, perhaps in the middle of another
    // scope.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as the string literals used
    // here do.
    const char* name_;
    std::optional<std::string> earlier_;
};

// Options such as [$e] and [$i] are left out when a key or group is compared, whereas [de] is a
// locale and makes Theme[de] a key of its own. A broken header still closes the group before it:
// after "[Icons" the line Theme=B belongs to no group that counts, and A stays.
TEST(KdeConfig, ReadsAValueAsKdeDoes)
{
    // In the row "escapes" the file's text is a\sb\\c\td, which is read as a, blank, b, backslash,
    // c, tab, d.
    const struct {
        const char* what;
        const char* text;
        // nullopt stands for a key that is not there; a key with nothing after its '=' is there,
        // and a caller can tell the two apart.
        std::optional<std::string> expected;  // [Icons] Theme
    } cases[] = {
        {"the plain case", "[Icons]\nTheme=Papirus\n", "Papirus"},
        {"no such group", "[General]\nTheme=Papirus\n", std::nullopt},
        {"no such key", "[Icons]\nOther=Papirus\n", std::nullopt},
        {"a key before any group", "Theme=Papirus\n[Icons]\n", std::nullopt},
        {"blanks around key, value and group", "  [Icons]  \n  Theme  =  Papirus \t\n", "Papirus"},
        {"a comment line", "[Icons]\n#Theme=Old\nTheme=New\n", "New"},
        {"a later line wins", "[Icons]\nTheme=First\nTheme=Second\n", "Second"},
        {"a later group of the same name wins",
         "[Icons]\nTheme=A\n[General]\nX=1\n[Icons]\nTheme=B\n", "B"},
        {"another group's key of the same name", "[Icons]\nTheme=A\n[Other]\nTheme=B\n", "A"},
        {"options after the key", "[Icons]\nTheme[$e]=Opt\n", "Opt"},
        {"an immutable group", "[Icons][$i]\nTheme=Locked\n", "Locked"},
        {"a localised key is another key", "[Icons]\nTheme[de]=Deutsch\n", std::nullopt},
        {"escapes", "[Icons]\nTheme=a\\sb\\\\c\\td\n", "a b\\c\td"},
        {"line feed and carriage return escapes", "[Icons]\nTheme=a\\nb\\rc\n", "a\nb\rc"},
        // Blanks are trimmed before escapes are read: an escaped one at the end stays.
        {"escapes at the end", "[Icons]\nTheme=x\\r\\n\n", "x\r\n"},
        {"an empty value", "[Icons]\nTheme=\n", ""},
        {"carriage returns", "[Icons]\r\nTheme=Dos\r\n", "Dos"},
        {"no line feed at the end", "[Icons]\nTheme=Last", "Last"},
        {"a line without '='", "[Icons]\nTheme\nTheme=Yes\n", "Yes"},
        {"an unclosed group header ends the group", "[Icons]\nTheme=A\n[Icons\nTheme=B\n", "A"},
        {"a group whose name only starts alike", "[IconsX]\nTheme=A\n", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KdeConfigValue(c.text, "Icons", "Theme"), c.expected) << c.what;
}

TEST(KdeIconTheme, KdeglobalsOfTheUserOverTheSystemsElseBreeze)
{
    const auto naming = [](const std::string& theme) { return "[Icons]\nTheme=" + theme + "\n"; };
    // A value that is no theme name does not end the search: "../icons/evil" in the user's file
    // leaves Tango from the system folder in force, while ".." with no other file leads to breeze.
    const struct {
        const char* what;
        std::optional<std::string> first_dir, second_dir, home;  // kdeglobals in each
        const char* expected;
    } cases[] = {
        {"none anywhere", {}, {}, {}, "breeze"},
        {"files without the key", "[General]\nX=1\n", {}, "[Icons]\n", "breeze"},
        {"the user's", {}, {}, naming("Papirus"), "Papirus"},
        {"a system folder's", {}, naming("Tango"), {}, "Tango"},
        {"the user's over a system folder's", naming("Tango"), {}, naming("Papirus"), "Papirus"},
        {"the first system folder over the second", naming("First"), naming("Second"), {},
         "First"},
        {"a folder separator is no name", naming("Tango"), {}, naming("../icons/evil"), "Tango"},
        {"'..' is no name", {}, {}, naming(".."), "breeze"},
        {"'.' is no name", {}, {}, naming("."), "breeze"},
        {"an empty name is no name", naming("Tango"), {}, naming(""), "Tango"},
        {"a name that is not installed is kept", {}, {}, naming("NoSuchTheme"), "NoSuchTheme"},
    };
    for (const auto& c : cases) {
        const TempDir scratch;
        const std::string first = scratch / "first", second = scratch / "second";
        const std::string home = scratch / "home";
        // All three folders are made even where a row writes no file, so an absent entry means a
        // missing file in an existing folder.
        std::filesystem::create_directories(first);
        std::filesystem::create_directories(second);
        std::filesystem::create_directories(home);
        if (c.first_dir)
            Write(first + "/kdeglobals", *c.first_dir);
        if (c.second_dir)
            Write(second + "/kdeglobals", *c.second_dir);
        if (c.home)
            Write(home + "/kdeglobals", *c.home);
        // Both variables must be set before KdeGlobalsFiles runs below, and they are put back at
        // the end of each turn, before the next row sets its own.
        const ScopedVariable dirs("XDG_CONFIG_DIRS", first + ":" + second);
        const ScopedVariable config_home("XDG_CONFIG_HOME", home);
        std::string name;
        EXPECT_EQ(KdeIconThemeName(KdeGlobalsFiles(), &name), B_OK) << c.what;
        EXPECT_EQ(name, c.expected) << c.what;
    }
}

// The list runs from weakest to strongest. XDG_CONFIG_DIRS ranks its first folder highest, so
// "/a:relative:/b" comes out as /b, then /a, with the user's file last.
TEST(KdeIconTheme, TheFilesFollowTheXdgDefaults)
{
    const TempDir scratch;
    {
        const ScopedVariable dirs("XDG_CONFIG_DIRS", std::nullopt);
        const ScopedVariable config_home("XDG_CONFIG_HOME", std::nullopt);
        // The default for the user's folder is .config below HOME, so HOME has to be fixed for the
        // expected path to be known.
        const ScopedVariable home("HOME", scratch.Path());
        EXPECT_EQ(KdeGlobalsFiles(), (std::vector<std::string>{
                                         "/etc/xdg/kdeglobals", scratch / ".config/kdeglobals"}));
    }
    {
        const ScopedVariable dirs("XDG_CONFIG_DIRS", "/a:relative:/b");
        // A relative path counts as if the variable were not set, which leads back to .config
        // below HOME.
        const ScopedVariable config_home("XDG_CONFIG_HOME", "relative");
        const ScopedVariable home("HOME", scratch.Path());
        EXPECT_EQ(KdeGlobalsFiles(),
                  (std::vector<std::string>{"/b/kdeglobals", "/a/kdeglobals",
                                            scratch / ".config/kdeglobals"}))
            << "relative folders are not XDG folders";
    }
}

// The theme `profile`'s file manager draws from, "(failed)" where its name cannot be read.
std::string ThemeNameOf(const FileManagerProfile& profile)
{
    std::string name;
    // The text for a failure equals no theme name expected here, so a failed read shows up as such
    // in the comparison.
    return FileManagerIconThemeName(profile, &name) == B_OK ? name : "(failed)";
}

TEST(KdeIconTheme, DolphinsThemeIsKdeglobalsNotGtks)
{
    const TempDir scratch;
    const std::string home = scratch / "config";
    Write(home + "/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=FromGtk\n");
    // This folder is never created, so no system file takes part.
    const ScopedVariable dirs("XDG_CONFIG_DIRS", scratch / "none");
    const ScopedVariable config_home("XDG_CONFIG_HOME", home);
    // Without these two, the Nautilus check at the end would follow the settings of the desktop on
    // which the tests run instead of settings.ini.
    const ScopedVariable display("DISPLAY", std::nullopt);
    const ScopedVariable wayland("WAYLAND_DISPLAY", std::nullopt);
    const FileManagerProfile& dolphin = ProfileOf(FileManager::kDolphin);
    // There is no kdeglobals yet, so the answer is KDE's default even though settings.ini in the
    // same folder names a theme.
    EXPECT_EQ(ThemeNameOf(dolphin), "breeze");
    // Written between two calls for the same profile, so a name remembered from the first call
    // would fail the next check.
    Write(home + "/kdeglobals", "[Icons]\nTheme=Papirus\n");
    EXPECT_EQ(ThemeNameOf(dolphin), "Papirus");
    EXPECT_EQ(ThemeNameOf(ProfileOf(FileManager::kNautilus)), "FromGtk")
        << "GTK's file managers keep GTK's settings";
}

// PCManFM-Qt 1.2.1 under LXQt's platform theme drew Papirus named in the user's lxqt.conf,
// where LXQt's own defaults (/usr/share/lxqt/lxqt.conf) name breeze.
TEST(LxqtIconTheme, TheFirstLxqtConfThatNamesATheme)
{
    const TempDir scratch;
    const XdgFolders folders{scratch / "home", {scratch / "etc", scratch / "other"}, "", {}};
    const std::vector<std::string> files = LxqtConfigFiles(folders);
    // Strongest first, the reverse of KdeGlobalsFiles, so the first file that names a theme
    // settles it. An assertion rather than an expectation, because the lines below index into this
    // list.
    ASSERT_EQ(files, (std::vector<std::string>{scratch / "home/lxqt/lxqt.conf",
                                               scratch / "etc/lxqt/lxqt.conf",
                                               scratch / "other/lxqt/lxqt.conf",
                                               "/usr/share/lxqt/lxqt.conf"}));
    // Leaves out the last path, which belongs to the machine and would make the result depend on
    // whether LXQt is installed. What remains is the user's file at 0, etc at 1 and other at 2.
    const std::vector<std::string> ours(files.begin(), files.end() - 1);
    RealFileSystem real;
    // The old text shows that the name is cleared when no file has one, not merely left alone.
    std::string name = "stale";
    EXPECT_EQ(LxqtIconThemeName(real, ours, &name), B_OK);
    EXPECT_EQ(name, "") << "none names one: the caller's fallback";
    Write(ours[2], "[General]\ntheme=Clearlooks\nicon_theme=breeze\n");
    // Here "../x" is in the right group but is no theme name, and Tango is a name but in the wrong
    // group, so the search passes this file and reaches breeze in ours[2].
    Write(ours[1], "[General]\nicon_theme=../x\n[Other]\nicon_theme=Tango\n");
    EXPECT_EQ(LxqtIconThemeName(real, ours, &name), B_OK);
    EXPECT_EQ(name, "breeze") << "no theme name, or in another group, names none";
    Write(ours[0], "[General]\nicon_theme=Papirus\n");
    EXPECT_EQ(LxqtIconThemeName(real, ours, &name), B_OK);
    EXPECT_EQ(name, "Papirus");
}

TEST(LxqtIconTheme, ASettingsFileThatCannotBeReadFailsTheName)
{
    const TempDir scratch;
    const std::vector<std::string> files = {scratch / "home/lxqt/lxqt.conf",
                                            scratch / "etc/lxqt/lxqt.conf"};
    // Only the second file exists, and it holds a good name, so the failures expected next cannot
    // come from a lack of themes.
    Write(files[1], "[General]\nicon_theme=breeze\n");
    // An input/output error fails the whole lookup instead of moving on to the next file:
    // otherwise a passing disk error would quietly swap the user's theme for the system's.
    for (const Call call : {Call::kOpen, Call::kRead}) {
        FaultyFileSystem faulty;
        faulty.fault = {.call = call, .fail_at = 1, .error = EIO};
        std::string name;
        EXPECT_EQ(LxqtIconThemeName(faulty, files, &name), B_IO_ERROR) << int(call);
    }
    // The user's file missing, or one the user may not read, is no failure: the next one
    // names the theme.
    for (const int error : {ENOENT, EACCES}) {
        FaultyFileSystem faulty;
        faulty.fault = {.call = Call::kOpen, .fail_at = 1, .error = error};
        std::string name;
        EXPECT_EQ(LxqtIconThemeName(faulty, files, &name), B_OK) << error;
        EXPECT_EQ(name, "breeze") << error;
    }
}

TEST(DesktopEntryIcon, TheIconOfADesktopEntryOrNone)
{
    // The last row has a proper Icon line at its top and is still refused as a whole: 25 bytes of
    // entry and 70000 of '#' make 70025, more than is accepted.
    const struct {
        const char* what;
        std::optional<std::string> text;  // the file; none: missing
        const char* expected;
    } cases[] = {
        {"a folder's .directory", "[Desktop Entry]\nIcon=folder-red\n", "folder-red"},
        {"a desktop file",
         "[Desktop Entry]\nType=Application\nName=A\nIcon=accessories-calculator\n",
         "accessories-calculator"},
        {"an absolute file", "[Desktop Entry]\nIcon=/usr/share/pixmaps/x.png\n",
         "/usr/share/pixmaps/x.png"},
        {"outside [Desktop Entry]", "Icon=folder-red\n[Dolphin]\nIcon=folder-blue\n", ""},
        {"without an icon", "[Desktop Entry]\nName=A\n", ""},
        {"a missing file", std::nullopt, ""},
        {"a file too large to be one", "[Desktop Entry]\nIcon=big\n" + std::string(70000, '#'),
         ""},
    };
    for (const auto& c : cases) {
        const TempDir scratch;
        const std::string file = scratch / ".directory";
        if (c.text)
            Write(file, *c.text);
        std::string icon = "stale";
        // Having no icon is an answer and not an error, so B_OK is expected in every row, the
        // missing file included.
        EXPECT_EQ(DesktopEntryIcon(file, icon), B_OK) << c.what;
        EXPECT_EQ(icon, c.expected) << c.what;
    }
}

TEST(DesktopEntryIcon, AFolderInPlaceOfTheFileIsNone)
{
    const TempDir scratch;
    // Linux opens a folder for reading without complaint and fails only the read, with EISDIR, so
    // this takes another path than a missing file and must still end as "no icon".
    std::filesystem::create_directories(scratch / ".directory");
    std::string icon = "stale";
    EXPECT_EQ(DesktopEntryIcon(scratch / ".directory", icon), B_OK);
    EXPECT_EQ(icon, "");
}

}  // namespace
