// Tests of the file manager's view colour, read from its toolkit's settings and themes.
#include "platform/linux/icon/ViewBackground.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>

#include "support/FakeFileSystem.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

// Checks which view colour ReadViewBackground reports for a file manager, along with the two
// helpers that turn a GTK theme name or a KDE colour string into a colour. Write lays settings
// files in a temporary folder, Schema compiles a small GSettings schema, and a
// ViewBackgroundSources carries both to the reader together with a memory backend. The main table
// varies these sources to show which one wins. Channels makes the results comparable, and the last
// test puts a failing file system in place of the real one.
void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A tuple has == and gtest prints its members, so a failed comparison shows the three channel
// numbers.
std::tuple<int, int, int> Channels(OpaqueColour colour)
{
    return {colour.red, colour.green, colour.blue};
}

// org.gnome.desktop.interface with the two keys read, compiled in a folder of its own.
class Schema {
public:
    // The defaults are GVariant text, so the single quotes inside the element are part of the
    // value: prefer-dark is written as 'prefer-dark'. The arguments go in unescaped and must hold
    // no quote or XML markup. If compiling or loading fails, Source() stays null, which the caller
    // has to check.
    Schema(const std::string& color_scheme, const std::string& gtk_theme)
    {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the compiler reads the folder.
        std::ofstream(dir_.Path() + "/org.gnome.desktop.interface.gschema.xml")
            << "<schemalist><schema id='org.gnome.desktop.interface' "
               "path='/org/gnome/desktop/interface/'>"
               "<key name='color-scheme' type='s'><default>'"
            << color_scheme << "'</default></key><key name='gtk-theme' type='s'><default>'"
            << gtk_theme << "'</default></key></schema></schemalist>\n";
        RunOptions options;
        options.time_limit = std::chrono::seconds(30);
        // With no parent source, a lookup sees this folder's schema alone and can't fall back to
        // one installed on the system.
        if (RunProgram({"glib-compile-schemas", dir_.Path()}, options).status == 0)
            source_.reset(g_settings_schema_source_new_from_directory(dir_.Path().c_str(), nullptr,
                                                                      FALSE, nullptr));
    }
    // Borrowed: valid only while this Schema lives, with no reference added.
    GSettingsSchemaSource* Source() const { return source_.get(); }

private:
    // Declared before source_, hence destroyed after it: the source is released first, then its
    // folder.
    TempDir dir_;
    std::unique_ptr<GSettingsSchemaSource, decltype(&g_settings_schema_source_unref)> source_{
        nullptr, &g_settings_schema_source_unref};
};

TEST(ViewBackground, KnownGtkThemesAndTheirDarkVariants)
{
    // The dark flag matters just where the theme has a dark variant: Adwaita goes from 255 to
    // 0x2d, while an unknown name stays white either way.
    const struct {
        const char* theme;
        bool dark;
        std::tuple<int, int, int> expected;
    } cases[] = {
        {"Adwaita", false, {255, 255, 255}},
        {"Adwaita", true, {0x2d, 0x2d, 0x2d}},
        {"Adwaita-dark", false, {0x2d, 0x2d, 0x2d}},
        {"Menta", false, {0xf7, 0xf7, 0xf7}},
        {"BlackMATE", false, {0x3b, 0x3b, 0x3e}},
        {"NoSuchTheme", false, {255, 255, 255}},
        {"NoSuchTheme", true, {255, 255, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Channels(GtkThemeViewBackground(c.theme, c.dark)), c.expected)
            << c.theme << (c.dark ? " dark" : "");
}

TEST(ViewBackground, KdeColoursAsKdeglobalsWritesThem)
{
    EXPECT_EQ(Channels(KdeColour("35,38,41").value()), std::make_tuple(35, 38, 41));
    EXPECT_EQ(Channels(KdeColour(" 1 , 2,255 ").value()), std::make_tuple(1, 2, 255));
    // Exactly three decimal parts from 0 to 255 are accepted: these have too few or too many, one
    // past the top (256), letters, an empty part or a sign.
    for (const char* bad : {"", "1,2", "1,2,3,4", "1,2,256", "a,b,c", "1,,3", "-1,2,3"})
        EXPECT_FALSE(KdeColour(bad)) << '"' << bad << '"';
}

TEST(ViewBackground, ReadFromEachFileManagersSettings)
{
    TempDir dir;
    const std::string first = dir.Path() + "/etc/settings.ini";
    const std::string user = dir.Path() + "/user/settings.ini";
    // Never written, so in the lists below it is a file that doesn't exist and has to be passed
    // over.
    const std::string missing = dir.Path() + "/none/settings.ini";
    const std::string kde_system = dir.Path() + "/etc/kdeglobals";
    const std::string kde_user = dir.Path() + "/user/kdeglobals";
    Write(first, "[Settings]\ngtk-theme-name=BlackMATE\ngtk-application-prefer-dark-theme=1\n");
    Write(user, "[Settings]\ngtk-theme-name=Adwaita\n");
    Write(kde_system, "[Colors:View]\nBackgroundNormal=35,38,41\n");
    // Neither value here may win: the first isn't a colour, so the system file's 35,38,41 must
    // survive it, and 1,2,3 is valid but belongs to another section.
    Write(kde_user, "[Colors:View]\nBackgroundNormal=not a colour\n[Colors:Window]\n"
                    "BackgroundNormal=1,2,3\n");
    // The memory backend starts out empty, so reading the two keys through it gives these schema
    // defaults.
    const Schema dark("prefer-dark", "Menta");
    ASSERT_NE(dark.Source(), nullptr);
    GSettingsBackend* memory = g_memory_settings_backend_new();

    ViewBackgroundSources sources;
    sources.settings_files = {missing, first, user};
    sources.kde_globals = {kde_system, missing, kde_user};
    sources.schemas = dark.Source();
    sources.backend = memory;
    // With no theme in any settings file, the choice falls to GSettings' Menta, 0xf7.
    ViewBackgroundSources no_theme = sources;
    no_theme.settings_files = {missing};
    ViewBackgroundSources displayed = sources;
    displayed.display_theme = "Menta";
    // Differs from no_theme only in the reachable display, which names no theme. That alone rules
    // GSettings out, so the result is white and not Menta's 0xf7.
    ViewBackgroundSources display_without_theme = no_theme;
    display_without_theme.display_reachable = true;
    ViewBackgroundSources nothing;

    const struct {
        const char* what;
        FileManager manager;
        const ViewBackgroundSources& sources;
        std::tuple<int, int, int> expected;
    } cases[] = {
        // The user's file names Adwaita; the earlier one's dark preference stands.
        {"settings.ini, key by key", FileManager::kThunar, sources, {0x2d, 0x2d, 0x2d}},
        {"the display's theme first", FileManager::kCaja, displayed, {0xf7, 0xf7, 0xf7}},
        {"GSettings' theme without a display", FileManager::kNemo, no_theme, {0xf7, 0xf7, 0xf7}},
        {"not GSettings' with one", FileManager::kNemo, display_without_theme, {255, 255, 255}},
        {"Adwaita where nothing is set", FileManager::kPcmanfm, nothing, {255, 255, 255}},
        {"libadwaita's dark view", FileManager::kNautilus, sources, {0x1e, 0x1e, 0x1e}},
        {"libadwaita's light view", FileManager::kNautilus, nothing, {255, 255, 255}},
        {"kdeglobals' last colour", FileManager::kDolphin, sources, {35, 38, 41}},
        {"breeze's where kdeglobals sets none", FileManager::kDolphin, nothing, {255, 255, 255}},
        {"Qt's default", FileManager::kPcmanfmQt, sources, {255, 255, 255}},
    };
    RealFileSystem files;
    for (const auto& c : cases) {
        // No case expects 1,2,3, so a call that returned B_OK without setting the colour would be
        // noticed.
        OpaqueColour background{1, 2, 3};
        ASSERT_EQ(ReadViewBackground(files, c.manager, c.sources, &background), B_OK) << c.what;
        EXPECT_EQ(Channels(background), c.expected) << c.what;
    }
    g_object_unref(memory);
}

TEST(ViewBackground, AFailedReadIsItsStatusAnUnreadableFileNothing)
{
    TempDir dir;
    const std::string settings = dir.Path() + "/settings.ini";
    const std::string kdeglobals = dir.Path() + "/kdeglobals";
    Write(settings, "[Settings]\ngtk-theme-name=Menta\n");
    Write(kdeglobals, "[Colors:View]\nBackgroundNormal=35,38,41\n");
    ViewBackgroundSources sources;
    sources.settings_files = {settings};
    sources.kde_globals = {kdeglobals};
    // One manager reads settings_files and the other kde_globals, so both routes meet the fault.
    for (const FileManager manager : {FileManager::kThunar, FileManager::kDolphin}) {
        FaultyFileSystem failing;
        failing.fault = {Call::kOpen, 1, EIO};
        OpaqueColour background;
        EXPECT_EQ(ReadViewBackground(failing, manager, sources, &background),
                  StatusFromErrno(EIO));
        FaultyFileSystem unreadable;
        // A file that may not be opened counts as absent: the result is the white default, not the
        // 0xf7 or 35,38,41 written above.
        unreadable.fault = {Call::kOpen, 1, EACCES};
        ASSERT_EQ(ReadViewBackground(unreadable, manager, sources, &background), B_OK);
        EXPECT_EQ(Channels(background), std::make_tuple(255, 255, 255));
    }
}

}  // namespace
