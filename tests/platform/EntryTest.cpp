// Tests of path resolution to entry references and back to paths.
#include "platform/Entry.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Path.h"
#include "support/FakeFileSystem.h"
#include "support/TempDir.h"

namespace {

// Gives each test a small tree with a file, a link to its folder and a link to the file, and makes
// the tree's top the current folder so that relative paths resolve in it.
class EntryTest : public testing::Test {
protected:
    EntryTest()
    {
        // The temporary folder may itself be reached through a link; resolved references can only
        // be compared with its canonical name.
        real_ = std::filesystem::canonical(dir_.Path()).string();
        mkdir((dir_ / "sub").c_str(), 0755);
        std::ofstream(dir_ / "sub/file.txt") << "x";
        EXPECT_EQ(0, symlink("sub", (dir_ / "dirlink").c_str()));
        EXPECT_EQ(0, symlink("sub/file.txt", (dir_ / "filelink").c_str()));
        // The current folder belongs to the whole process, so it is noted before the change and
        // put back for later tests.
        saved_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
    }
    // Runs before `dir_` is destroyed, so the process has left the temporary folder by then, even
    // when a test moved on into one of its subfolders.
    ~EntryTest() override { std::filesystem::current_path(saved_cwd_); }

    TempDir dir_;
    std::string real_;
    std::filesystem::path saved_cwd_;
};

TEST_F(EntryTest, PathsResolveToTheirEntries)
{
    const struct {
        std::string path;
        std::string expected;  // the reference's path, under the test folder unless absolute
    } cases[] = {
        {"sub/file.txt", "/sub/file.txt"},
        {"./sub//file.txt", "/sub/file.txt"},
        {"dirlink/file.txt", "/sub/file.txt"},  // links in the directory part resolve
        {"filelink", "/filelink"},              // the leaf stays the link
        {"sub/not-yet", "/sub/not-yet"},        // the leaf need not exist
        {"sub/bytes \n\xff", "/sub/bytes \n\xff"},
        {"-dash", "/-dash"},
        {".", ""},
        {"sub/.", "/sub"},
        {"sub/..", ""},
        {"sub/", "/sub"},
        {"dirlink/", "/sub"},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        entry_ref ref;
        ASSERT_EQ(get_ref_for_path(c.path.c_str(), &ref), B_OK) << c.path;
        const BPath path(&ref);
        ASSERT_EQ(path.InitCheck(), B_OK) << c.path;
        // "/" stands for itself; the rest is appended to the test folder, so "sub/.." with its
        // empty expectation must give the test folder's own path.
        const std::string expected = c.expected == "/" ? "/" : real_ + c.expected;
        EXPECT_EQ(path.Path(), expected) << c.path;
    }
}

TEST_F(EntryTest, ReferencesCarryTheDirectory)
{
    entry_ref ref;
    ASSERT_EQ(get_ref_for_path((dir_ / "sub/file.txt").c_str(), &ref), B_OK);
    struct stat st;
    ASSERT_EQ(stat((dir_ / "sub").c_str(), &st), 0);
    // Device and inode are those of the folder that holds the file, not of the file, whose name is
    // kept apart as the leaf.
    EXPECT_EQ(ref.device, st.st_dev);
    EXPECT_EQ(ref.directory, st.st_ino);
    EXPECT_EQ(ref.name, "file.txt");
    EXPECT_EQ(ref.directory_path, real_ + "/sub");
}

// Each step changes the folders, then resolves the same path as the step before it did.
TEST_F(EntryTest, AFolderResolvedBeforeIsResolvedAsItIsNow)
{
    mkdir((dir_ / "other").c_str(), 0755);
    const struct {
        const char* what;
        std::function<void()> change;
        std::string path;
        std::string expected;  // the reference's directory, under the test folder
    } steps[] = {
        {"first", [] {}, "dirlink/file.txt", "/sub"},
        {"the link now leads elsewhere",
         [this] {
             unlink((dir_ / "dirlink").c_str());
             ASSERT_EQ(symlink("other", (dir_ / "dirlink").c_str()), 0);
         },
         "dirlink/file.txt", "/other"},
        {"the folder moved, and the link with it",
         [this] {
             rename((dir_ / "other").c_str(), (dir_ / "moved").c_str());
             unlink((dir_ / "dirlink").c_str());
             ASSERT_EQ(symlink("moved", (dir_ / "dirlink").c_str()), 0);
         },
         "dirlink/file.txt", "/moved"},
        {"another folder under the same name",
         [this] {
             rename((dir_ / "moved").c_str(), (dir_ / "gone").c_str());
             // The link still reads "moved", so path and expected text stay as in the step before
             // and only the inode can differ. The old folder lives on as "gone", which keeps its
             // inode from being used again.
             mkdir((dir_ / "moved").c_str(), 0755);
         },
         "dirlink/file.txt", "/moved"},
        {"the same relative path from another folder",
         [this] { std::filesystem::current_path(dir_ / "gone"); }, "../sub/file.txt", "/sub"},
        {"and from a third", [this] { std::filesystem::current_path(dir_ / "moved"); },
         "../sub/file.txt", "/sub"},
        {"the folder gone", [this] { std::filesystem::remove_all(dir_ / "sub"); },
         "../sub/file.txt", ""},
    };
    // Steps build on one another and cannot be reordered: the link leads to "other", which becomes
    // "moved", then "gone", and the last two moves of the current folder rely on both names.
    for (const auto& step : steps) {
        step.change();
        entry_ref ref;
        const status_t status = get_ref_for_path(step.path.c_str(), &ref);
        // An empty expectation marks a step whose folder no longer exists, so an answer remembered
        // from an earlier step would show up as B_OK here.
        if (step.expected.empty()) {
            EXPECT_EQ(status, B_ENTRY_NOT_FOUND) << step.what;
            continue;
        }
        ASSERT_EQ(status, B_OK) << step.what;
        EXPECT_EQ(ref.directory_path, real_ + step.expected) << step.what;
        struct stat st;
        // Looked up afresh in each step, so the reference is held to the folder now at that path
        // and not to one that had the name before.
        ASSERT_EQ(stat(ref.directory_path.c_str(), &st), 0) << step.what;
        EXPECT_EQ(ref.device, st.st_dev) << step.what;
        EXPECT_EQ(ref.directory, st.st_ino) << step.what;
    }
}

TEST_F(EntryTest, UnresolvablePathsFail)
{
    // A leaf may be missing, but "missing/" fails because the trailing slash makes it a folder to
    // be resolved. The last name is one byte longer than NAME_MAX allows.
    const struct {
        std::string path;
        status_t status;
    } cases[] = {
        {"", B_BAD_VALUE},
        {"missing/file", B_ENTRY_NOT_FOUND},
        {"sub/file.txt/inside", B_NOT_A_DIRECTORY},
        {"missing/", B_ENTRY_NOT_FOUND},
        {std::string(NAME_MAX + 1, 'n'), B_NAME_TOO_LONG},
    };
    for (const auto& c : cases) {
        entry_ref ref;
        EXPECT_EQ(get_ref_for_path(c.path.c_str(), &ref), c.status) << c.path;
    }
    EXPECT_EQ(BPath(nullptr).InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(BPath(nullptr).Path(), nullptr);
}

// A failed resolution of the folder is that failure, for a file and a folder alike.
TEST_F(EntryTest, AFailedLookUpOfTheFolderIsItsStatus)
{
    const struct {
        Call call;
        int error;
    } cases[] = {
        {Call::kRealPath, EIO}, {Call::kRealPath, EACCES}, {Call::kRealPath, ENOMEM},
        {Call::kStat, EIO},     {Call::kStat, EACCES},     {Call::kStat, EOVERFLOW},
    };
    for (const auto& c : cases) {
        // The first path needs its parent folder resolved, the second is a folder itself; both
        // must report the failure.
        for (const char* path : {"sub/file.txt", "sub"}) {
            // Made anew for each path, so every lookup meets a fault not yet used. `in_use` is
            // declared after it and so is destroyed first, while `files` still exists.
            FaultyFileSystem files;
            files.fault = {c.call, 1, c.error};
            const FileSystemInUse in_use(files);
            entry_ref ref;
            // The exact status is compared, so an I/O error or a refused permission may not be
            // reported as a missing entry.
            EXPECT_EQ(get_ref_for_path(path, &ref), StatusFromErrno(c.error)) << path << " " << c.error;
        }
    }
}

}  // namespace
