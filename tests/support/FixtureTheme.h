// FixtureTheme.h: a small icon theme made in a test's folder, with known colours:
// a red 32 x 32 PNG for text, a blue SVG folder, a green 64 x 64 PNG (the wrong size) for
// the generic icon, and an empty hicolor theme beneath. The text icon can be spoilt.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/linux/icon/ThemeIcons.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/SvgBomb.h"
#include "support/TempDir.h"

// Ways an icon file can be there but not load: broken, or over the bounds of an image
// (its bytes, pixels or drawing time).
enum class Spoilt { kTruncatedPng, kBrokenSvg, kUnreadable, kHugePng, kLongPng, kLongSvg, kSvgBomb };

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
        Png(kTextIcon, 32, 0xff0000ff, 4);
        Png("Fixture/64x64/mimetypes/application-x-generic.png", 64, 0x00ff00ff, 0);
        Write("Fixture/scalable/places/folder.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
              "<rect width='16' height='16' fill='#0000ff'/></svg>\n");
    }

    const std::string& SearchPath() const { return dir_.Path(); }

    // Gives hicolor, the theme beneath every theme, a green text icon.
    void AddHicolorTextIcon()
    {
        Write("hicolor/index.theme", "[Icon Theme]\nName=Hicolor\nDirectories=32x32/mimetypes\n\n"
                                     "[32x32/mimetypes]\nSize=32\nType=Fixed\n");
        Png("hicolor/32x32/mimetypes/text-x-generic.png", 32, 0x00ff00ff, 0);
    }

    // Replaces the text icon by one the theme lists but that cannot be read or decoded.
    // (Before the theme is first used: a theme reads its folders once.)
    void SpoilTextIcon(Spoilt how)
    {
        const std::string png = dir_ / kTextIcon;
        const std::string whole = Read(png);
        std::filesystem::remove(png);
        switch (how) {
        case Spoilt::kTruncatedPng:
            Write(kTextIcon, whole.substr(0, whole.size() / 2));
            break;
        case Spoilt::kBrokenSvg:
            Write("Fixture/32x32/mimetypes/text-x-generic.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32'><rect width=");
            break;
        case Spoilt::kUnreadable:  // reading a folder fails, even for root
            std::filesystem::create_directory(png);
            break;
        case Spoilt::kHugePng:  // 400 megapixels in some 200 KB
            WriteBlackPng(png, 20000, 20000);
            break;
        case Spoilt::kLongPng:  // whole, then a hole to a byte over 50 MB
            Write(kTextIcon, whole);
            std::filesystem::resize_file(png, 50'000'001);
            break;
        case Spoilt::kLongSvg:  // a comment of a million bytes
            Write("Fixture/32x32/mimetypes/text-x-generic.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32'><!--" +
                      std::string(1'000'000, 'x') + "--></svg>\n");
            break;
        case Spoilt::kSvgBomb:  // small, and endless to draw
            Write("Fixture/32x32/mimetypes/text-x-generic.svg", SvgBomb());
            break;
        }
    }

    // Indexes the theme with gtk-update-icon-cache, as installing a theme does; false
    // when the tool is not there or fails.
    bool WriteCache()
    {
        const std::string command = "gtk-update-icon-cache -f -q '" + (dir_ / "Fixture") + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 && Exists(dir_ / kCache);
    }

    // Sets one byte of the theme's cache in place, as a failing disk might.
    void SpoilCache(std::size_t offset, char byte)
    {
        std::fstream cache(dir_ / kCache, std::ios::in | std::ios::out | std::ios::binary);
        cache.seekp(std::streamoff(offset));
        cache.put(byte);
    }

private:
    static constexpr const char* kCache = "Fixture/icon-theme.cache";
    static constexpr const char* kTextIcon = "Fixture/32x32/mimetypes/text-x-generic.png";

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

// Icons come from the fixture theme while this lives; each one made starts afresh, with
// no icon kept.
class FixtureThemeInUse {
public:
    explicit FixtureThemeInUse(const FixtureTheme& theme)
    {
        UseIconTheme({theme.SearchPath()}, FixtureTheme::kName);
    }
    ~FixtureThemeInUse() { UseIconTheme({}, {}); }
    FixtureThemeInUse(const FixtureThemeInUse&) = delete;
    FixtureThemeInUse& operator=(const FixtureThemeInUse&) = delete;
};
