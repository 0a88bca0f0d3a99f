// Tests of the file type attribute and of the status codes its failures come back as.
#include "platform/NodeInfo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "support/Files.h"
#include "support/Mount.h"
#include "support/TempDir.h"

namespace {

// A file with a node and its info open on it.
class NodeInfoTest : public testing::Test {
protected:
    // Static, since it runs while the fixture's members are still being initialised. Returning the
    // path lets file_ be set and its file exist in one step, before node_ opens it.
    static std::string Created(const std::string& path)
    {
        std::ofstream(path) << "x";
        return path;
    }

    // The order of these members matters: they are initialised from top to bottom, each from the
    // one above, and destroyed in reverse, so info_ goes before the node it points to.
    TempDir dir_;
    const std::string file_ = Created(dir_ / "a.trelvix");
    BNode node_{file_.c_str()};
    BNodeInfo info_{&node_};
};

TEST_F(NodeInfoTest, SetTypeStoresTheMimeTypeWithoutTerminator)
{
    ASSERT_EQ(info_.InitCheck(), B_OK);
    EXPECT_EQ(info_.SetType("text/plain"), B_OK);
    EXPECT_EQ(TypeOf(file_), "text/plain");
    // A size of 0 asks for the length only: "text/plain" is 10 bytes, and a stored terminator
    // would make it 11.
    EXPECT_EQ(getxattr(file_.c_str(), "user.mime_type", nullptr, 0), 10);
    EXPECT_EQ(info_.SetType("application/vnd.kestrune+json"), B_OK);
    EXPECT_EQ(TypeOf(file_), "application/vnd.kestrune+json");
}

TEST_F(NodeInfoTest, RejectsWhatIsNotAMimeType)
{
    for (const char* type : {"", "text", "text/", "/plain", "text/plain/x", "text plain/x",
                             "te\nxt/plain", "-text/plain"})
        EXPECT_EQ(info_.SetType(type), B_BAD_VALUE) << type;
    EXPECT_EQ(info_.SetType(nullptr), B_BAD_VALUE);
    // No refused type may leave an attribute behind.
    EXPECT_EQ(TypeOf(file_), "");
}

TEST(NodeInfo, UninitialisedNodesReportTheirError)
{
    TempDir dir;
    BNode missing((dir / "missing").c_str());
    EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
    // BNodeInfo takes on the error of its node, and SetType returns that error too.
    BNodeInfo info(&missing);
    EXPECT_EQ(info.InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(info.SetType("text/plain"), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BNodeInfo(nullptr).InitCheck(), B_BAD_VALUE);
}

TEST(NodeInfo, FileSystemWithoutUserAttributes)
{
    TempDir dir;
    Mount ramfs("ramfs", dir.Path());
    if (!ramfs.Mounted())
        GTEST_SKIP() << "mounting a ramfs needs root";
    const std::string file = dir / "a";
    std::ofstream(file) << "x";
    BNode node(file.c_str());
    EXPECT_EQ(BNodeInfo(&node).SetType("text/plain"), B_UNSUPPORTED);
}

TEST(Node, OpensAFifoWithoutWaitingForAWriter)
{
    TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(symlink("fifo", (dir / "link").c_str()), 0);
    for (const std::string& path : {fifo, dir / "link"}) {
        std::promise<status_t> opened;
        std::future<status_t> status = opened.get_future();
        // Opening a FIFO to read blocks until a writer comes, unless the open is non-blocking. It
        // runs in its own thread here, so a blocked open fails the test after five seconds instead
        // of hanging it.
        std::thread opener([&] { opened.set_value(BNode(path.c_str()).InitCheck()); });
        const bool in_time = status.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!in_time)  // a writer lets a blocked open return, so the test can end
            close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        opener.join();
        EXPECT_TRUE(in_time) << path << ": BNode waited for a writer";
        EXPECT_EQ(status.get(), B_OK) << path;
    }
}

TEST(Status, ErrnoValuesMapToOneStatusEach)
{
    EXPECT_EQ(StatusFromErrno(ENOSPC), B_DEVICE_FULL);
    EXPECT_EQ(StatusFromErrno(ENOENT), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(StatusFromErrno(EACCES), B_PERMISSION_DENIED);
    EXPECT_EQ(StatusFromErrno(EOPNOTSUPP), B_UNSUPPORTED);
    EXPECT_EQ(StatusFromErrno(0), B_ERROR);
    // 4095 is the highest error number a Linux system call returns. Even unknown numbers must give
    // a negative status, and never B_ERROR, which 0 gives, or the three codes that message lookups
    // use for their own failures.
    for (int e = 1; e < 4096; ++e) {
        ASSERT_LT(StatusFromErrno(e), 0);
        ASSERT_NE(StatusFromErrno(e), B_ERROR);
        ASSERT_NE(StatusFromErrno(e), B_NAME_NOT_FOUND);
        ASSERT_NE(StatusFromErrno(e), B_BAD_INDEX);
        ASSERT_NE(StatusFromErrno(e), B_BAD_TYPE);
    }
}

}  // namespace
