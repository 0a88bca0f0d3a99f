// InterfaceSchema.h: GNOME's org.gnome.desktop.interface schema, compiled in a test's folder,
// whose icon-theme key defaults to a name of the test's choosing.
#pragma once

#include <chrono>
#include <fstream>
#include <string>

#include "support/RunProgram.h"
#include "support/TempDir.h"

class InterfaceSchema {
public:
    explicit InterfaceSchema(const std::string& icon_theme)
    {
        std::ofstream(dir_ / "org.gnome.desktop.interface.gschema.xml")
            << "<schemalist><schema id='org.gnome.desktop.interface' "
               "path='/org/gnome/desktop/interface/'>"
               "<key name='icon-theme' type='s'><default>'"
            << icon_theme << "'</default></key></schema></schemalist>\n";
        RunOptions options;
        options.time_limit = std::chrono::seconds(30);
        compiled_ = RunProgram({"glib-compile-schemas", dir_.Path()}, options).status == 0;
    }

    bool Compiled() const { return compiled_; }
    // For GSETTINGS_SCHEMA_DIR or g_settings_schema_source_new_from_directory.
    const std::string& Folder() const { return dir_.Path(); }

private:
    TempDir dir_;
    bool compiled_ = false;
};
