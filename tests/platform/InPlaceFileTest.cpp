// Tests of the file written in place: what a caller holding it open reads back, and what
// is left at its name after a failure.
#include "platform/InPlaceFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/Files.h"
#include "support/TempDir.h"

namespace {

constexpr char kNewText[] = "the new bytes\n";

// Writes kNewText at `path`: the status of Open, else of Commit.
status_t WriteNew(const std::string& path)
{
    InPlaceFile file;
    if (const status_t opened = file.Open(path.c_str()); opened != B_OK)
        return opened;
    std::fputs(kNewText, file.Stream());
    return file.Commit();
}

// What a caller reads through the descriptor it kept, from the start.
std::string ReadThrough(int fd)
{
    std::string bytes(4096, '\0');
    const ssize_t got = pread(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(got > 0 ? std::size_t(got) : 0);
    return bytes;
}

ino_t InodeOf(const std::string& path)
{
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_ino;
}

// For the life of the object, a file may grow to `bytes` only, and a write past that fails
// with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &earlier_);
        const rlimit limited = {bytes, earlier_.rlim_max};
        earlier_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &earlier_);
        std::signal(SIGXFSZ, earlier_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit earlier_{};
    void (*earlier_handler_)(int) = SIG_DFL;
};

class InPlaceFileTest : public testing::Test {
protected:
    TempDir dir_;
    const std::string path_ = dir_ / "thumbnail.png";
};

TEST_F(InPlaceFileTest, ACallerHoldingTheFileReadsTheNewBytes)
{
    std::ofstream(path_) << "what the caller had there, longer than the new bytes\n";
    const ino_t inode = InodeOf(path_);
    const int held = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    EXPECT_EQ(WriteNew(path_), B_OK);
    EXPECT_EQ(ReadThrough(held), kNewText);
    close(held);
    EXPECT_EQ(InodeOf(path_), inode);
    EXPECT_EQ(Listing(dir_.Path()), std::vector<std::string>{"thumbnail.png"});
}

TEST_F(InPlaceFileTest, WithNothingAtTheNameANewFile)
{
    const mode_t earlier = umask(022);
    EXPECT_EQ(WriteNew(path_), B_OK);
    umask(earlier);
    EXPECT_EQ(Read(path_), kNewText);
    struct stat st {};
    ASSERT_EQ(lstat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(InPlaceFileTest, WhatIsNotARegularFileIsRefusedUntouched)
{
    std::ofstream(dir_ / "precious") << "precious\n";
    ASSERT_EQ(symlink("precious", (dir_ / "link").c_str()), 0);
    ASSERT_EQ(symlink("missing", (dir_ / "dangling").c_str()), 0);
    ASSERT_EQ(mkdir((dir_ / "folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        status_t status;
    } cases[] = {
        {"link", StatusFromErrno(ELOOP)},
        {"dangling", StatusFromErrno(ELOOP)},
        {"folder", B_IS_A_DIRECTORY},
        {"fifo", B_FILE_EXISTS},  // a writer would block on it, or take a reader's place
    };
    for (const auto& c : cases)
        EXPECT_EQ(WriteNew(dir_ / c.name), c.status) << c.name;
    EXPECT_EQ(Read(dir_ / "precious"), "precious\n");
    EXPECT_FALSE(Exists(dir_ / "missing"));
    EXPECT_EQ(Listing(dir_.Path()),
              (std::vector<std::string>{"dangling", "fifo", "folder", "link", "precious"}));
}

// Past a file size limit: bytes still buffered fail at Commit with their own error; a
// write that failed before is the writer's to report, and Commit says only that one did.
TEST_F(InPlaceFileTest, AFailedWriteTakesBackWhatItWrote)
{
    const struct {
        std::size_t bytes;
        status_t status;
    } cases[] = {{2000, StatusFromErrno(EFBIG)}, {64 * 1024, B_IO_ERROR}};
    for (const auto& c : cases) {
        std::ofstream(dir_ / "held.png") << "the caller's\n";
        for (const std::string name : {"held.png", "fresh.png"}) {
            InPlaceFile file;
            ASSERT_EQ(file.Open((dir_ / name).c_str()), B_OK) << name;
            status_t committed = B_OK;
            {
                const FileSizeLimit limit(1024);
                std::fwrite(std::string(c.bytes, 'x').data(), 1, c.bytes, file.Stream());
                committed = file.Commit();
            }
            EXPECT_EQ(committed, c.status) << name << ", " << c.bytes;
        }
        EXPECT_EQ(Listing(dir_.Path()), std::vector<std::string>{"held.png"}) << c.bytes;
        EXPECT_EQ(Read(dir_ / "held.png"), "") << c.bytes;
    }
}

TEST_F(InPlaceFileTest, WithoutACommitNothingIsLeftButTheCallersEmptyFile)
{
    std::ofstream(dir_ / "held.png") << "the caller's\n";
    for (const std::string name : {"held.png", "fresh.png"}) {
        InPlaceFile file;
        ASSERT_EQ(file.Open((dir_ / name).c_str()), B_OK) << name;
        std::fputs(kNewText, file.Stream());
        std::fflush(file.Stream());
    }
    EXPECT_EQ(Listing(dir_.Path()), std::vector<std::string>{"held.png"});
    EXPECT_EQ(Read(dir_ / "held.png"), "");

    // A file put at the name in the meantime is someone else's: it stays.
    {
        InPlaceFile file;
        ASSERT_EQ(file.Open((dir_ / "fresh.png").c_str()), B_OK);
        ASSERT_EQ(rename((dir_ / "held.png").c_str(), (dir_ / "fresh.png").c_str()), 0);
    }
    EXPECT_EQ(Listing(dir_.Path()), std::vector<std::string>{"fresh.png"});
}

}  // namespace
