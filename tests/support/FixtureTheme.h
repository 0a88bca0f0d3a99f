// FixtureTheme.h: a small icon theme made in a test's folder, with known colours:
// a red 32 x 32 PNG for text, a blue SVG folder, a green 64 x 64 PNG (the wrong size) for
// the generic icon, and an empty hicolor theme beneath.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>
#include <string>

#include "support/TempDir.h"

class FixtureTheme {
public:
    static constexpr const char* kName = "Fixture";

    FixtureTheme()
    {
        Write("Fixture/index.theme",
              "[Icon Theme]\nName=Fixture\nInherits=hicolor\n"
              "Directories=32x32/mimetypes,64x64/mimetypes,scalable/places\n\n"
              "[32x32/mimetypes]\nSize=32\nType=Fixed\n\n"
              "[64x64/mimetypes]\nSize=64\nType=Fixed\n\n"
              "[scalable/places]\nSize=32\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        Write("hicolor/index.theme", "[Icon Theme]\nName=Hicolor\nDirectories=\n");
        // Red, with a transparent border of four pixels.
        Png("Fixture/32x32/mimetypes/text-x-generic.png", 32, 0xff0000ff, 4);
        Png("Fixture/64x64/mimetypes/application-x-generic.png", 64, 0x00ff00ff, 0);
        Write("Fixture/scalable/places/folder.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
              "<rect width='16' height='16' fill='#0000ff'/></svg>\n");
    }

    const std::string& SearchPath() const { return dir_.Path(); }

private:
    void Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir_ / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }

    void Png(const std::string& name, int size, guint32 rgba, int border)
    {
        Write(name, "");
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
        gdk_pixbuf_fill(pixbuf, 0);
        GdkPixbuf* inner = gdk_pixbuf_new_subpixbuf(pixbuf, border, border, size - 2 * border,
                                                    size - 2 * border);
        gdk_pixbuf_fill(inner, rgba);
        gdk_pixbuf_save(pixbuf, (dir_ / name).c_str(), "png", nullptr, nullptr);
        g_object_unref(inner);
        g_object_unref(pixbuf);
    }

    TempDir dir_;
};
