// Tests of the bounded read: it takes memory for the file it reads, not for its bound, and
// a file that grows after it was measured is still held to the bound, and where a size is
// wanted a file of none is not read.
#include "platform/SmallFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/linux/FileSystem.h"
#include "support/TempDir.h"

namespace {

// The real file system, noting the most bytes a read asked for, and giving fstat a size
// that may be smaller than the file's, as for a file that grows after fstat.
class WatchedReads : public RealFileSystem {
public:
    ssize_t Read(int fd, void* data, std::size_t size) override
    {
        largest_read = std::max(largest_read, size);
        return RealFileSystem::Read(fd, data, size);
    }
    int Fstat(int fd, struct stat* st) override
    {
        const int result = RealFileSystem::Fstat(fd, st);
        if (result == 0 && stated_size >= 0)
            st->st_size = stated_size;
        return result;
    }

    std::size_t largest_read = 0;
    off_t stated_size = -1;  // none: the true size
};

TEST(SmallFileTest, MemoryFollowsTheFileNotTheBound)
{
    TempDir dir;
    std::ofstream(dir / "ten") << "0123456789";
    WatchedReads files;
    std::string bytes;
    EXPECT_EQ(ReadSmallFile(files, (dir / "ten").c_str(), 64u << 20, bytes), B_OK);
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_LE(files.largest_read, 11u);
}

TEST(SmallFileTest, AFileThatGrewAfterFstatIsReadToTheBound)
{
    TempDir dir;
    const std::string hundred(100, 'x');
    std::ofstream(dir / "grown") << hundred;
    const struct {
        std::size_t limit;
        status_t status;
    } cases[] = {
        {200, B_OK},  // more room as it goes
        {100, B_OK},
        {99, StatusFromErrno(EFBIG)},  // one byte past the bound shows it
        {50, StatusFromErrno(EFBIG)},
    };
    for (const auto& c : cases) {
        WatchedReads files;
        files.stated_size = 4;
        std::string bytes;
        EXPECT_EQ(ReadSmallFile(files, (dir / "grown").c_str(), c.limit, bytes), c.status) << c.limit;
        if (c.status == B_OK) {
            EXPECT_EQ(bytes, hundred) << c.limit;
        }
        EXPECT_LE(files.largest_read, c.limit + 1) << c.limit;
    }
}

TEST(SmallFileTest, AFileOfNoSizeIsNeverReadWhereASizeIsWanted)
{
    // /proc/self/mem says 0 bytes, and reading it from its start fails with EIO.
    TempDir dir;
    std::ofstream(dir / "empty").flush();
    std::ofstream(dir / "ten") << "0123456789";
    const struct {
        std::string path;
        status_t status;
        const char* bytes;
    } cases[] = {
        {dir / "empty", StatusFromErrno(ENODATA), ""},
        {"/proc/self/mem", StatusFromErrno(ENODATA), ""},
        {dir / "ten", B_OK, "0123456789"},
        {dir.Path(), StatusFromErrno(EISDIR), ""},
    };
    for (const auto& c : cases) {
        WatchedReads files;
        std::string bytes;
        EXPECT_EQ(ReadSizedFile(files, c.path.c_str(), 100, bytes), c.status) << c.path;
        EXPECT_EQ(bytes, c.bytes) << c.path;
        if (c.status != B_OK) {
            EXPECT_EQ(files.largest_read, 0u) << c.path;
        }
    }
}

}  // namespace
