// Tests of which icon theme is chosen without a display: GTK's settings.ini files, GSettings, Adwaita.
#include "platform/linux/IconThemeName.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/linux/GObjectPtr.h"
#include "support/InterfaceSchema.h"
#include "support/TempDir.h"

namespace {

// What a settings.ini holds when it names `theme`.
std::string Naming(const std::string& theme)
{
    // The text ends in a newline, so a case can put a line in front of it: "garbage\n" +
    // Naming("Bad") is an otherwise good file with one bad line before the group.
    return "[Settings]\ngtk-icon-theme-name=" + theme + "\n";
}

// Each case gets its own folder and its own IconThemeSources, while one compiled schema and one
// backend serve the whole table. Only the files and the presence of the schema source differ
// between cases.
TEST(IconThemeName, WithoutADisplayFollowsGtksOrder)
{
    const struct {
        const char* what;
        // Later entries win over earlier ones, but only where they name a theme:
        // {Naming("System"), ""} still gives "System".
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
        {"a file without the key names nothing", {Naming("System"), "[Settings]\ngtk-theme-name=X\n"},
         false, "System"},
        {"a file GTK cannot parse counts for nothing", {Naming("System"), "garbage\n" + Naming("Bad")},
         true, "System"},
        {"the key in another group", {"[Other]\ngtk-icon-theme-name=X\n"}, true, "FromGSettings"},
        {"a theme that is not installed is still the name", {Naming("NoSuchTheme")}, true,
         "NoSuchTheme"},
    };
    const InterfaceSchema schema("FromGSettings");
    ASSERT_TRUE(schema.Compiled());
    // With no parent source, a lookup sees this folder's schemas alone and never those installed
    // on the machine running the test.
    GSettingsSchemaSource* source =
        g_settings_schema_source_new_from_directory(schema.Folder().c_str(), nullptr, FALSE, nullptr);
    ASSERT_NE(source, nullptr);
    // A memory backend starts out empty and keeps the developer's own desktop settings out of the
    // result.
    const GObjectPtr<GSettingsBackend> memory(g_memory_settings_backend_new());
    for (const auto& c : cases) {
        TempDir dir;
        IconThemeSources sources;
        // A path with no file behind it heads the list in every case, so even "nothing" checks
        // that an absent file is passed over.
        sources.settings_files.push_back(dir / "missing.ini");
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            sources.settings_files.push_back(dir / (std::to_string(i) + ".ini"));
            // The temporary stream closes at the end of this statement, so the bytes are in the
            // file before the name is looked up.
            std::ofstream(sources.settings_files.back()) << c.files[i];
        }
        sources.schemas = c.gsettings ? source : nullptr;
        sources.backend = memory.get();
        EXPECT_EQ(HeadlessIconThemeName(sources), c.expected) << c.what;
    }
    g_settings_schema_source_unref(source);
}

}  // namespace
