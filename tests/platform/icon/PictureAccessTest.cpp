// Tests of the look at who may read a picture an icon is drawn from.
#include "platform/linux/icon/PictureAccess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/linux/GObjectPtr.h"
#include "support/TempDir.h"

namespace {

// What ReadableByAll says of `path`, which must be looked at without a failure.
bool Open(const char* path, const struct stat* read = nullptr)
{
    bool open = true;
    EXPECT_EQ(ReadableByAll(Files(), path, read, &open), B_OK) << path;
    return open;
}

bool IconOpen(GIcon* names)
{
    bool open = true;
    EXPECT_EQ(IconReadableByAll(Files(), names, &open), B_OK);
    return open;
}

class PictureAccessTest : public testing::Test {
protected:
    PictureAccessTest()
    {
        chmod(dir_.Path().c_str(), 0755);
        for (const auto& [name, mode] : {std::pair{"public.png", 0644}, {"private.png", 0600}}) {
            std::ofstream(dir_ / name) << "a picture\n";
            chmod((dir_ / name).c_str(), mode_t(mode));
        }
        mkfifo((dir_ / "fifo").c_str(), 0644);
        chmod((dir_ / "fifo").c_str(), 0644);
        EXPECT_EQ(symlink((dir_ / "public.png").c_str(), (dir_ / "to-public").c_str()), 0);
        EXPECT_EQ(symlink((dir_ / "private.png").c_str(), (dir_ / "to-private").c_str()), 0);
    }

    struct stat StatusOf(const char* name)
    {
        struct stat st{};
        EXPECT_EQ(stat((dir_ / name).c_str(), &st), 0) << name;
        return st;
    }

    TempDir dir_;
};

TEST_F(PictureAccessTest, OnlyAFileEveryUserMayReadIsPublic)
{
    const struct {
        const char* name;
        bool open;
    } cases[] = {
        {"public.png", true},  {"private.png", false}, {"to-public", true},
        {"to-private", false}, {"fifo", false},        {"missing", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Open((dir_ / c.name).c_str()), c.open) << c.name;
}

// A file read that is no longer the one at the path (swapped since) tells nothing of who may
// read what was read.
TEST_F(PictureAccessTest, TheFileAtThePathMustBeTheOneRead)
{
    const struct stat was_public = StatusOf("public.png");
    const struct stat was_private = StatusOf("private.png");
    EXPECT_TRUE(Open((dir_ / "public.png").c_str(), &was_public));
    EXPECT_FALSE(Open((dir_ / "public.png").c_str(), &was_private));
    EXPECT_TRUE(Open((dir_ / "to-public").c_str(), &was_public));
}

TEST_F(PictureAccessTest, ThemeIconsArePublicAFilesPictureAsTheFileIs)
{
    const GObjectPtr<GIcon> themed(g_themed_icon_new("folder"));
    EXPECT_TRUE(IconOpen(themed.get()));
    EXPECT_TRUE(IconOpen(nullptr));
    for (const auto& [name, open] : {std::pair{"public.png", true}, {"private.png", false}}) {
        const GObjectPtr<GFile> file(g_file_new_for_path((dir_ / name).c_str()));
        const GObjectPtr<GIcon> picture(g_file_icon_new(file.get()));
        EXPECT_EQ(IconOpen(picture.get()), open) << name;
        // Over a picture of unknown readers, an emblem tells nothing more.
        const GObjectPtr<GIcon> emblemed(g_emblemed_icon_new(picture.get(), nullptr));
        EXPECT_FALSE(IconOpen(emblemed.get())) << name;
    }
}

}  // namespace
