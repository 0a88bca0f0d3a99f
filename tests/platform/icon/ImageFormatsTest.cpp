// Tests of the formats a gdk-pixbuf loaders cache lists, against a cache as
// gdk-pixbuf-query-loaders writes it, and of the check against those gdk-pixbuf holds.
#include "platform/linux/icon/ImageFormats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/FileSystem.h"

namespace {

// Two entries as Debian's gdk-pixbuf-query-loaders writes them, with its comments, and a
// third whose second line is cut.
constexpr char kCache[] =
    "# GdkPixbuf Image Loader Modules file\n"
    "# Automatically generated file, do not edit\n"
    "#\n"
    "\"/usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-ani.so\"\n"
    "\"ani\" 4 \"gdk-pixbuf\" \"Windows animated cursor\" \"LGPL\"\n"
    "\"application/x-navi-animation\" \"\"\n"
    "\"ani\" \"\"\n"
    "\"RIFF    ACON\" \"    xxxx    \" 100\n"
    "\n"
    "\"/usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-svg.so\"\n"
    "\"svg\" 6 \"gdk-pixbuf\" \"Scalable Vector Graphics\" \"LGPL\"\n"
    "\"image/svg+xml\" \"image/svg\" \"\"\n"
    "\n"
    "\"/usr/lib/broken.so\"\n"
    "\"unclosed 4\n";

TEST(ImageFormats, TheFormatsALoadersCacheLists)
{
    EXPECT_EQ(LoadersCacheFormats(kCache), (std::vector<std::string>{"ani", "svg"}));
    EXPECT_TRUE(LoadersCacheFormats("").empty());
    EXPECT_TRUE(LoadersCacheFormats("# only a comment\n\"/lib/a.so\"\n").empty());
}

// The machine's cache lists only formats gdk-pixbuf has read from it.
TEST(ImageFormats, TheInstalledLoadersAreAllThere)
{
    EXPECT_EQ(CheckImageFormats(Files()), B_OK);
}

}  // namespace
