// Tests of the atomically replaced output file: what it does with what is at its name.
#include "platform/OutputFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <sstream>
#include <string_view>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Node.h"
#include "platform/NodeInfo.h"
#include "platform/linux/UnchangedFile.h"
#include "support/Files.h"
#include "support/Mount.h"
#include "support/FakeFileSystem.h"
#include "support/TempDir.h"

namespace {

// Writes through OutputFile over many kinds of existing entry and compares the status, the
// content, the permission bits, the owner and the folder's listing afterwards. Each test but the
// last goes through WriteNew, which opens, writes and commits in that order; the last leaves
// Commit out. Where a write could block or has to run as another user, InChild forks first, so
// that a hang or a change of user ends with the child. Some tests swap single system calls through
// SyscallOverride to reach fallbacks. The fixture gives each test a folder with a bystander file,
// which a write through a link would overwrite.
constexpr char kNewText[] = "the new file\n";

// Writes kNewText through an OutputFile at `path` on `files`: the status of Open, else of
// Commit.
status_t WriteNew(const std::string& path, FileSystem& files = Files())
{
    OutputFile file(files);
    if (const status_t opened = file.Open(path.c_str()); opened != B_OK)
        return opened;
    std::fputs(kNewText, file.Stream());
    return file.Commit();
}

// Writes kNewText through an OutputFile at `path` and types it text/plain, as a point
// file is written: the status of the first step that fails.
status_t WriteNewTyped(const std::string& path, FileSystem& files = Files())
{
    OutputFile file(files);
    if (const status_t opened = file.Open(path.c_str()); opened != B_OK)
        return opened;
    std::fputs(kNewText, file.Stream());
    BNode node(&file);
    BNodeInfo info(&node);
    if (const status_t typed = info.SetType("text/plain"); typed != B_OK)
        return typed;
    return file.Commit();
}

// The file at a name, as far as telling whether it was replaced or touched goes.
struct Status {
    bool regular;
    ino_t inode;
    timespec modified, changed;
};

Status StatusOf(const std::string& path)
{
    struct stat st{};
    lstat(path.c_str(), &st);
    return {S_ISREG(st.st_mode), st.st_ino, st.st_mtim, st.st_ctim};
}

bool operator==(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Runs `job` in a child process with a time limit (a blocked job dies of SIGALRM):
// the job's status, or nothing when it did not finish.
std::optional<status_t> InChild(const std::function<status_t()>& job, unsigned seconds = 10)
{
    // The status comes back through a pipe, since an exit status keeps only eight bits of it.
    int result[2];
    if (pipe(result) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(seconds);
        const status_t status = job();
        // _exit skips the exit handlers and stdio buffers copied from the parent, so no pending
        // test output is printed twice.
        _exit(write(result[1], &status, sizeof status) == sizeof status ? 0 : 1);
    }
    // The parent's copy of the write end has to go before the read: while it is open, a child
    // killed by the alarm would never cause an end of file, and the read would wait for ever.
    close(result[1]);
    status_t status = B_ERROR;
    const bool reported = read(result[0], &status, sizeof status) == sizeof status;
    close(result[0]);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    // A child killed by a signal has not exited in the sense of WIFEXITED, so a timeout gives
    // nothing rather than some status.
    if (!reported || !WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0)
        return std::nullopt;
    return status;
}

bool IsType(const std::string& path, mode_t type)
{
    struct stat st;
    // lstat judges a link itself and not its target, so a link left at the name does not pass for
    // a regular file; a missing name matches no type.
    return lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

bool MakeSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal length is refused too: path.copy adds no terminator, and the last byte of the zeroed
    // sun_path has to remain as one.
    if (path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);  // the socket file stays
    return made;
}

class OutputFileTest : public testing::Test {
protected:
    OutputFileTest() { std::ofstream(dir_ / "victim") << "precious\n"; }

    // Has to stay above name_, whose initializer uses it; members are built in the order they are
    // declared.
    TempDir dir_;
    const std::string name_ = dir_ / "x.trelvix";
};

// Links are replaced and not followed, whatever they point to, while a FIFO, a socket or a folder
// at the name is refused and stays as it was.
TEST_F(OutputFileTest, WhatIsAtTheNameIsReplacedOrRefusedWithoutBlocking)
{
    const struct {
        const char* what;
        std::function<bool(const std::string& name)> make;
        status_t status;
        mode_t left;  // the type of what is at the name afterwards
    } cases[] = {
        {"nothing", [](const std::string&) { return true; }, B_OK, S_IFREG},
        {"a file", [](const std::string& name) { return !!(std::ofstream(name) << "old\n"); },
         B_OK, S_IFREG},
        {"a link to a file", [this](const std::string& name) {
             return symlink((dir_ / "victim").c_str(), name.c_str()) == 0;
         }, B_OK, S_IFREG},
        {"a dangling link", [this](const std::string& name) {
             return symlink((dir_ / "nowhere").c_str(), name.c_str()) == 0;
         }, B_OK, S_IFREG},
        {"a link to a FIFO", [this](const std::string& name) {
             return mkfifo((dir_ / "pipe").c_str(), 0644) == 0 &&
                    symlink((dir_ / "pipe").c_str(), name.c_str()) == 0;
         }, B_OK, S_IFREG},
        {"a FIFO", [](const std::string& name) { return mkfifo(name.c_str(), 0644) == 0; },
         B_FILE_EXISTS, S_IFIFO},
        {"a socket", MakeSocket, B_FILE_EXISTS, S_IFSOCK},
        {"a folder", [](const std::string& name) {
             return mkdir(name.c_str(), 0755) == 0 && !!(std::ofstream(name + "/inside") << "x");
         }, B_IS_A_DIRECTORY, S_IFDIR},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(name_);
        std::filesystem::remove(dir_ / "pipe");
        ASSERT_TRUE(c.make(name_)) << c.what;
        // Taken after the case has set up its entries, so that a pipe or a link it made counts as
        // expected and only a leftover of the writer shows up. For "nothing" the listing is just
        // "victim", and the name is added because the commit should create it.
        std::vector<std::string> expected = Listing(dir_.Path());
        if (!Exists(name_))
            expected.push_back("x.trelvix");
        std::sort(expected.begin(), expected.end());
        // Opening a FIFO for writing waits for a reader, and there is none here, so the write runs
        // under the child's time limit.
        const std::optional<status_t> status = InChild([this] { return WriteNew(name_); });
        ASSERT_TRUE(status.has_value()) << c.what << ": did not finish in time";
        EXPECT_EQ(*status, c.status) << c.what;
        EXPECT_TRUE(IsType(name_, c.left)) << c.what;
        if (c.status == B_OK && IsType(name_, S_IFREG)) {  // never read through to a FIFO
            EXPECT_EQ(Read(name_), kNewText) << c.what;
        }
        EXPECT_EQ(Read(dir_ / "victim"), "precious\n") << c.what;
        // Following the dangling link would have created its target.
        EXPECT_FALSE(Exists(dir_ / "nowhere")) << c.what;
        EXPECT_EQ(Listing(dir_.Path()), expected) << c.what;
    }
    // The folder case comes last, so its folder is still there to show that the refusal left the
    // contents alone.
    EXPECT_EQ(Read(name_ + "/inside"), "x");
}

TEST_F(OutputFileTest, ADeviceAtTheNameIsRefused)
{
    // Writing to this device would succeed and the text would vanish, so the status and the type
    // at the name are what show a refusal.
    if (mknod(name_.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)  // /dev/null's numbers
        GTEST_SKIP() << "making a device node needs root";
    const std::optional<status_t> status = InChild([this] { return WriteNew(name_); });
    ASSERT_TRUE(status.has_value()) << "did not finish in time";
    EXPECT_EQ(*status, B_FILE_EXISTS);
    EXPECT_TRUE(IsType(name_, S_IFCHR));
}

TEST_F(OutputFileTest, PermissionBitsOfAReplacedFileAreKept)
{
    const struct {
        const char* what;
        int earlier;  // the earlier file's bits, -1 for none and -2 for a link
        mode_t umask;
        mode_t expected;
    } cases[] = {
        {"a new file", -1, 022, 0644},
        {"a new file, private umask", -1, 077, 0600},
        {"a private file", 0600, 022, 0600},
        {"a file open to all", 0666, 077, 0666},
        {"an executable file", 0751, 022, 0751},
        {"a link to a private file", -2, 022, 0644},
    };
    chmod((dir_ / "victim").c_str(), 0600);
    for (const auto& c : cases) {
        std::filesystem::remove(name_);
        if (c.earlier >= 0)
            PlantTypedFile(name_, "old\n", mode_t(c.earlier));
        if (c.earlier == -2) {
            EXPECT_EQ(0, symlink((dir_ / "victim").c_str(), name_.c_str())) << c.what;
        }
        const mode_t saved = umask(c.umask);
        EXPECT_EQ(WriteNew(name_), B_OK) << c.what;
        umask(saved);
        EXPECT_EQ(PermissionsOf(name_), c.expected) << c.what;
        EXPECT_EQ(PermissionsOf(dir_ / "victim"), 0600u) << c.what;
    }
}

// Whether the process is in group `group`, as its own or a supplementary one.
bool InGroupForTest(gid_t group)
{
    std::vector<gid_t> groups(std::size_t(std::max(getgroups(0, nullptr), 0)));
    const int count = getgroups(int(groups.size()), groups.data());
    return getegid() == group ||
           std::find(groups.begin(), groups.begin() + std::max(count, 0), group) != groups.end();
}

// A file only its owner may read (kOwnerOnly) gets no bit for anybody else, whether it is
// new or replaces a file of the user's own whose bits would otherwise go on, and it never
// had any: it is made with none (a hidden name is seen at once). An earlier file with more
// bits is replaced even where nothing else would change.
TEST_F(OutputFileTest, AFileForItsOwnerAloneGetsNoBitForOthers)
{
    struct Creations : NoUnnamedFiles {
        int Open(const char* path, int flags, mode_t mode) override
        {
            if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
                modes.push_back(mode);
            return unnamed ? RealFileSystem::Open(path, flags, mode)
                           : NoUnnamedFiles::Open(path, flags, mode);
        }
        bool unnamed = true;
        std::vector<mode_t> modes;
    } files;
    const struct {
        const char* what;
        int earlier;  // the earlier file's bits, -1 for none
        bool same;    // the earlier file holds the new bytes and type
        mode_t expected;
        bool left;    // the earlier file is left as it is
    } cases[] = {
        {"a new file", -1, false, 0600, false},
        {"over a file open to all", 0666, false, 0600, false},
        {"over an executable file", 0751, false, 0700, false},
        {"over a private file", 0600, false, 0600, false},
        {"over the same file open to others", 0644, true, 0600, false},
        {"over the same file, private", 0600, true, 0600, true},
        {"over the same file, its owner's bits alone", 0700, true, 0700, true},
    };
    const mode_t saved = umask(022);
    for (const bool unnamed : {true, false}) {
        files.unnamed = unnamed;
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + (unnamed ? "" : ", hidden name");
            std::filesystem::remove(name_);
            if (c.earlier >= 0)
                PlantTypedFile(name_, c.same ? kNewText : "old\n", mode_t(c.earlier));
            const Status before = StatusOf(name_);
            files.modes.clear();
            OutputFile file(files);
            ASSERT_EQ(file.Open(name_.c_str(), OutputFile::kOwnerOnly), B_OK) << what;
            std::fputs(kNewText, file.Stream());
            BNode node(&file);
            EXPECT_EQ(BNodeInfo(&node).SetType("text/plain"), B_OK) << what;
            EXPECT_EQ(file.Commit(), B_OK) << what;
            EXPECT_EQ(PermissionsOf(name_), c.expected) << what;
            EXPECT_EQ(Read(name_), kNewText) << what;
            EXPECT_EQ(StatusOf(name_).inode == before.inode, c.left) << what;
            for (const mode_t mode : files.modes)
                EXPECT_EQ(mode & 077, 0u) << what << ": made with " << std::oct << mode;
        }
    }
    umask(saved);
}

// Where the new file cannot be known beforehand to get the earlier one's group (the writer
// is not in it: root, for a group it lacks), it is made at once and compared as made: over
// the same file open to others it still goes, keeping the group but not the others' bits.
TEST_F(OutputFileTest, AFileForItsOwnerAloneReplacesOneOfAGroupTheWriterIsNotIn)
{
    const gid_t strangers = 4000;
    if (geteuid() != 0 || InGroupForTest(strangers))
        GTEST_SKIP() << "a file of a group the writer is not in needs root to make";
    for (const auto& [earlier, left] : {std::pair{0644, false}, {0600, true}}) {
        PlantTypedFile(name_, kNewText, mode_t(earlier));
        ASSERT_EQ(chown(name_.c_str(), geteuid(), strangers), 0);
        const Status before = StatusOf(name_);
        OutputFile file;
        ASSERT_EQ(file.Open(name_.c_str(), OutputFile::kOwnerOnly), B_OK) << earlier;
        std::fputs(kNewText, file.Stream());
        BNode node(&file);
        EXPECT_EQ(BNodeInfo(&node).SetType("text/plain"), B_OK) << earlier;
        EXPECT_EQ(file.Commit(), B_OK) << earlier;
        EXPECT_EQ(PermissionsOf(name_), 0600u) << earlier;
        EXPECT_EQ(StatusOf(name_).inode == before.inode, left) << earlier;
        struct stat st{};
        lstat(name_.c_str(), &st);
        EXPECT_EQ(st.st_gid, strangers) << earlier;
    }
}

struct Owner {
    uid_t uid;
    gid_t gid;
};

Owner OwnerOf(const std::string& path)
{
    struct stat st{};
    lstat(path.c_str(), &st);
    return {st.st_uid, st.st_gid};
}

// EXPECT_EQ compares owners with this and prints them on a mismatch with the operator below.
bool operator==(const Owner& a, const Owner& b)
{
    return a.uid == b.uid && a.gid == b.gid;
}

std::ostream& operator<<(std::ostream& out, const Owner& owner)
{
    return out << owner.uid << ":" << owner.gid;
}

// Becomes user `uid` with primary group `gid` and the one supplementary group `member`.
bool BecomeUser(uid_t uid, gid_t gid, gid_t member)
{
    // The user id goes last, since giving up root also gives up the right to set the groups.
    // Setting the real, effective and saved ids together leaves none to switch back to.
    return setgroups(1, &member) == 0 && setresgid(gid, gid, gid) == 0 &&
           setresuid(uid, uid, uid) == 0;
}

// The earlier file hands on its owner, group and permission bits only when it is the
// writer's own: in a folder others may write too, what a neighbour put at the name (a file
// of theirs, a hard link to one, nobody's file for root) makes the new file a fresh one.
TEST_F(OutputFileTest, OnlyTheWritersOwnFileHandsOnItsOwnerGroupAndMode)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "files of other users, and other users to write them, need root";
    const uid_t writer = 1002, neighbour = 1001;
    const gid_t writers_group = 3000, team = 2000, strangers = 4000;
    // A folder the team shares: its members may each create and remove names there.
    const std::string shared = dir_ / "shared";
    mkdir(shared.c_str(), 0775);
    chmod(shared.c_str(), 0775);
    ASSERT_EQ(chown(shared.c_str(), 0, team), 0);
    chmod(dir_.Path().c_str(), 0755);
    const std::string file = shared + "/x.trelvix";
    const std::string elsewhere = dir_ / "neighbours-own";
    const struct {
        const char* what;
        Owner earlier;
        mode_t mode;
        bool hard_link;                  // the name is a second link to `elsewhere`
        std::optional<gid_t> writer_in;  // the writer's one other group; none for root
        Owner expected;
        mode_t expected_mode;            // under a umask of 022
    } cases[] = {
        {"a neighbour's file open to all", {neighbour, team}, 0666, false, team,
         {writer, writers_group}, 0644},
        {"a hard link to a neighbour's file", {neighbour, team}, 0666, true, team,
         {writer, writers_group}, 0644},
        {"a neighbour's private file", {neighbour, team}, 0660, false, team,
         {writer, writers_group}, 0644},
        {"root over nobody's file", {65534, 65534}, 0666, false, std::nullopt, {0, 0}, 0644},
        {"the writer's own file, the team's", {writer, team}, 0660, false, team,
         {writer, team}, 0660},
        {"the writer's own file, a group the writer is not in", {writer, strangers}, 0666,
         false, team, {writer, writers_group}, 0666},
        {"the writer's own file open to all", {writer, writers_group}, 0666, false, team,
         {writer, writers_group}, 0666},
    };
    // The same bytes over the writer's own file leave it as it is: no new file at all.
    for (const bool same_bytes : {false, true}) {
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + (same_bytes ? ", the same bytes" : "");
            const std::string earlier_text = same_bytes ? kNewText : "old\n";
            std::filesystem::remove(file);
            std::filesystem::remove(elsewhere);
            const std::string planted = c.hard_link ? elsewhere : file;
            PlantTypedFile(planted, earlier_text, c.mode);
            ASSERT_EQ(chown(planted.c_str(), c.earlier.uid, c.earlier.gid), 0) << what;
            chmod(planted.c_str(), c.mode);
            if (c.hard_link) {
                ASSERT_EQ(link(elsewhere.c_str(), file.c_str()), 0) << what;
            }
            struct stat before;
            ASSERT_EQ(lstat(file.c_str(), &before), 0) << what;
            const std::optional<status_t> status = InChild([&]() -> status_t {
                if (c.writer_in && !BecomeUser(writer, writers_group, *c.writer_in))
                    return B_ERROR;
                umask(022);
                return WriteNew(file);
            });
            ASSERT_TRUE(status.has_value()) << what;
            EXPECT_EQ(*status, B_OK) << what;
            EXPECT_EQ(Read(file), kNewText) << what;
            EXPECT_EQ(OwnerOf(file), c.expected) << what;
            EXPECT_EQ(PermissionsOf(file), c.expected_mode) << std::oct << c.mode << " " << what;
            EXPECT_EQ(Listing(shared), std::vector<std::string>{"x.trelvix"}) << what;
            const bool kept = !c.hard_link && c.expected == c.earlier && c.expected_mode == c.mode;
            EXPECT_EQ(StatusOf(file).inode == before.st_ino, same_bytes && kept) << what;
            if (c.hard_link) {
                EXPECT_EQ(Read(elsewhere), earlier_text) << what;
                EXPECT_EQ(PermissionsOf(elsewhere), c.mode) << what;
            }
        }
    }
}

// A writer that may give the file neither owner nor group (no root here) gives it the
// group alone, and failing that keeps its own; the mode is kept all the same.
TEST_F(OutputFileTest, ARefusedChangeOfOwnerFallsBackToTheGroupThenToNone)
{
    // Records each change of owner; refuses the first `refusals` of them.
    struct RefusingOwners : RealFileSystem {
        int Fchown(int, uid_t uid, gid_t gid) override
        {
            calls.emplace_back(uid, gid);
            errno = EPERM;
            return int(calls.size()) <= refusals ? -1 : 0;
        }
        std::vector<std::pair<uid_t, gid_t>> calls;
        int refusals = 0;
    } files;
    PlantTypedFile(name_, "old\n", 0640);
    const Owner earlier = OwnerOf(name_);
    const std::pair<uid_t, gid_t> both{earlier.uid, earlier.gid}, group{uid_t(-1), earlier.gid};
    const struct {
        int refusals;
        std::vector<std::pair<uid_t, gid_t>> calls;
    } cases[] = {{0, {both}}, {1, {both, group}}, {2, {both, group}}};
    for (const auto& c : cases) {
        PlantTypedFile(name_, "old\n", 0640);
        files.calls.clear();
        files.refusals = c.refusals;
        EXPECT_EQ(WriteNew(name_, files), B_OK) << c.refusals;
        EXPECT_EQ(files.calls, c.calls) << c.refusals;
        EXPECT_EQ(Read(name_), kNewText) << c.refusals;
        EXPECT_EQ(PermissionsOf(name_), 0640u) << c.refusals;
    }
}

TEST_F(OutputFileTest, AFileTheUserMayNotWriteIsNotTouched)
{
    // The folder is the user's to write: only the file's own bits may refuse.
    const std::string shared = dir_ / "shared";
    mkdir(shared.c_str(), 0777);
    chmod(shared.c_str(), 0777);
    chmod(dir_.Path().c_str(), 0755);
    // Decides what 0644 means here: as root the child becomes a stranger to the file and may not
    // write it, otherwise the user owns the file and may. 0444 refuses and 0666 allows in both
    // cases.
    const bool root = geteuid() == 0;
    const uid_t nobody = 65534;
    const struct {
        mode_t mode;
        status_t status;
    } cases[] = {{0644, root ? B_PERMISSION_DENIED : B_OK}, {0444, B_PERMISSION_DENIED},
                 {0666, B_OK}};
    for (const auto& c : cases) {
        const std::string file = shared + "/x.trelvix";
        PlantTypedFile(file, "old\n", c.mode);
        // Replaced or refused, the folder should hold the same names, with no temporary file
        // beside them.
        const std::vector<std::string> before = Listing(shared);
        const std::optional<status_t> status = InChild([&]() -> status_t {
            // As root, the write is tried by an unprivileged user.
            if (root && (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
                         setresuid(nobody, nobody, nobody) != 0))
                return B_ERROR;
            return WriteNew(file);
        });
        ASSERT_TRUE(status.has_value()) << c.mode;
        EXPECT_EQ(*status, c.status) << std::oct << c.mode;
        EXPECT_EQ(Listing(shared), before) << std::oct << c.mode;
        if (c.status != B_OK) {
            EXPECT_EQ(Read(file), "old\n") << std::oct << c.mode;
            EXPECT_EQ(TypeOf(file), "text/plain") << std::oct << c.mode;
        }
    }
}

TEST_F(OutputFileTest, AFileOnAReadOnlyFileSystemIsNotTouched)
{
    const std::string frozen = dir_ / "frozen";
    mkdir(frozen.c_str(), 0755);
    Mount tmpfs("tmpfs", frozen, "size=1m");
    if (!tmpfs.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const std::string file = frozen + "/x.trelvix";
    PlantTypedFile(file, "old\n", 0644);
    // Comes after the file is planted, which needs the file system still writable.
    ASSERT_TRUE(tmpfs.MakeReadOnly());
    EXPECT_EQ(WriteNew(file), B_READ_ONLY_DEVICE);
    EXPECT_EQ(Read(file), "old\n");
    EXPECT_EQ(TypeOf(file), "text/plain");
    EXPECT_EQ(Listing(frozen), std::vector<std::string>{"x.trelvix"});
}

// Without O_TMPFILE the file is written under a hidden name, which is tried again while
// taken, and kept within the longest name.
TEST_F(OutputFileTest, AHiddenNameWhereTheFileSystemHasNoUnnamedFiles)
{
    struct NamesTaken : NoUnnamedFiles {
        int Open(const char* path, int flags, mode_t mode) override
        {
            if ((flags & O_EXCL) && taken > 0) {
                --taken;
                errno = EEXIST;
                return -1;
            }
            return NoUnnamedFiles::Open(path, flags, mode);
        }
        int taken = 0;  // hidden names a neighbour holds first
    } files;
    const std::string longest = dir_ / std::string(NAME_MAX, 'n');
    for (const std::string& name : {name_, longest}) {
        files.taken = 3;
        PlantTypedFile(name, "old\n", 0640);
        const std::vector<std::string> before = Listing(dir_.Path());
        EXPECT_EQ(WriteNew(name, files), B_OK);
        EXPECT_EQ(Read(name), kNewText);
        EXPECT_EQ(PermissionsOf(name), 0640u);
        EXPECT_EQ(Listing(dir_.Path()), before);
    }
}

// A file system without unnamed files refuses one with EOPNOTSUPP; a kernel older than
// O_TMPFILE takes the flag for a plain open of the folder, which gives EISDIR. Both mean a
// hidden name; any other refusal is the open's failure.
TEST_F(OutputFileTest, TheRefusalsOfAnUnnamedFileThatMeanAHiddenName)
{
    struct RefusingUnnamed : RealFileSystem {
        int Open(const char* path, int flags, mode_t mode) override
        {
            if ((flags & O_TMPFILE) == O_TMPFILE) {
                errno = refusal;
                return -1;
            }
            return RealFileSystem::Open(path, flags, mode);
        }
        int refusal = 0;
    } files;
    const struct {
        int refusal;
        status_t status;
    } cases[] = {{EOPNOTSUPP, B_OK}, {EISDIR, B_OK}, {ENOSPC, B_DEVICE_FULL}};
    PlantTypedFile(name_, "old\n", 0640);
    const std::vector<std::string> before = Listing(dir_.Path());
    for (const auto& c : cases) {
        files.refusal = c.refusal;
        EXPECT_EQ(WriteNew(name_, files), c.status) << c.refusal;
        EXPECT_EQ(Read(name_), c.status == B_OK ? kNewText : "old\n") << c.refusal;
        EXPECT_EQ(Listing(dir_.Path()), before) << c.refusal;
        PlantTypedFile(name_, "old\n", 0640);
    }
}

// The start time /proc gives process `pid`, in clock ticks since boot: its stat line's
// field 22, counted after the command's closing parenthesis.
std::string StartTimeOf(pid_t pid)
{
    const std::string stat = Read("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    for (int number = 3; number <= 22; ++number)
        fields >> field;
    return field;
}

// The hidden names in `folder`.
std::vector<std::string> HiddenNames(const std::string& folder)
{
    std::vector<std::string> hidden;
    for (const std::string& name : Listing(folder))
        if (name[0] == '.')
            hidden.push_back(name);
    return hidden;
}

// A hidden name tells who writes under it: ".LEAF.HOST-PID-START-XXXXXX".
TEST_F(OutputFileTest, AHiddenNameCarriesItsWritersMark)
{
    NoUnnamedFiles files;
    OutputFile file(files);
    ASSERT_EQ(file.Open(name_.c_str()), B_OK);
    const std::vector<std::string> hidden = HiddenNames(dir_.Path());
    ASSERT_EQ(hidden.size(), 1u);
    const std::string prefix = ".x.trelvix.";
    ASSERT_EQ(hidden[0].substr(0, prefix.size()), prefix);
    std::istringstream mark(hidden[0].substr(prefix.size()));
    std::string host, pid, start, letters;
    std::getline(mark, host, '-');
    std::getline(mark, pid, '-');
    std::getline(mark, start, '-');
    std::getline(mark, letters);
    EXPECT_EQ(host.size(), 16u);
    EXPECT_EQ(host.find_first_not_of("0123456789abcdef"), std::string::npos) << host;
    EXPECT_EQ(pid, std::to_string(getpid()));
    EXPECT_EQ(start, StartTimeOf(getpid()));
    EXPECT_EQ(letters.size(), 6u);
    std::fputs(kNewText, file.Stream());
    EXPECT_EQ(file.Commit(), B_OK);
    EXPECT_EQ(HiddenNames(dir_.Path()), std::vector<std::string>{});
}

// Starts writing `path` through a hidden name in a child process, which then ends at once
// (as a kill would end it, no destructor run) or, while `live`, waits until its pipe is
// closed and commits then. The child's pid; its pipe's end in *hold when live.
pid_t WriterInChild(const std::string& path, bool live, int* hold)
{
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30);
        close(ready[0]);
        close(go[1]);
        NoUnnamedFiles files;
        auto* file = new OutputFile(files);  // never deleted: the child ends as if killed
        if (file->Open(path.c_str()) != B_OK)
            _exit(1);
        std::fputs("cut short", file->Stream());
        if (write(ready[1], "r", 1) != 1)
            _exit(1);
        char byte;
        if (!live)
            _exit(0);
        if (read(go[0], &byte, 1) != 0 || std::fputs("\n", file->Stream()) < 0)
            _exit(1);
        _exit(file->Commit() == B_OK ? 0 : 1);
    }
    close(ready[1]);
    close(go[0]);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (live) {
        *hold = go[1];
    } else {
        close(go[1]);
        waitpid(pid, nullptr, 0);
    }
    return started ? pid : -1;
}

// The two ways a conversion comes to take a hidden name, each of which first removes the
// folder's strays: any new file where the file system has no unnamed files, and an
// unnamed file that replaces an earlier one (the only way it takes one).
struct HiddenNamePath {
    const char* label;
    bool unnamed_files;  // the file system has them
    bool replacing;      // an earlier file is at the name
};

// The case with unnamed files last: where the scratch folder has none, only it is skipped.
constexpr HiddenNamePath kHiddenNamePaths[] = {
    {"without unnamed files, a fresh name", false, false},
    {"with unnamed files, replacing a file", true, true},
};

// Whether `folder` takes unnamed files, as ext4, XFS, Btrfs and tmpfs do.
bool TakesUnnamedFiles(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Makes a folder of its own for `way` in `dir`, so that its look for strays is its own:
// its path, or "" where `way` needs unnamed files and the folder's file system has none.
std::string FolderFor(const TempDir& dir, const HiddenNamePath& way)
{
    const std::string folder = dir / (way.unnamed_files ? "unnamed" : "named");
    EXPECT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
    return way.unnamed_files && !TakesUnnamedFiles(folder) ? std::string() : folder;
}

// Converts `path` as `way` comes to a hidden name: the status of the write.
status_t WriteThroughHiddenName(const std::string& path, const HiddenNamePath& way)
{
    RealFileSystem real;
    NoUnnamedFiles no_unnamed;
    if (way.replacing)
        PlantTypedFile(path, "old\n", 0644);
    return WriteNew(path, way.unnamed_files ? static_cast<FileSystem&>(real) : no_unnamed);
}

// A later conversion in the folder removes what writers that no longer run left there, and
// nothing else: not a running writer's file, nor another host's, nor what is not a file.
TEST_F(OutputFileTest, StraysOfWritersThatEndedAreRemovedAndNothingElse)
{
    for (const HiddenNamePath& way : kHiddenNamePaths) {
        SCOPED_TRACE(way.label);
        const std::string folder = FolderFor(dir_, way);
        if (folder.empty())
            GTEST_SKIP() << "the scratch folder's file system has no unnamed files";
        // The running writer first: a writer that starts later removes the strays before it.
        int hold = -1;
        const pid_t live = WriterInChild(folder + "/b.trelvix", true, &hold);
        ASSERT_GT(live, 0);
        const std::vector<std::string> running_only = HiddenNames(folder);
        ASSERT_EQ(running_only.size(), 1u);
        const std::string running = running_only[0];
        const pid_t dead = WriterInChild(folder + "/a.trelvix", false, &hold);
        ASSERT_GT(dead, 0);
        ASSERT_EQ(HiddenNames(folder).size(), 2u);  // the running writer's is kept
        // This host, as the running writer's mark names it.
        const std::string mark = running.substr(std::string(".b.trelvix.").size());
        const std::string host = mark.substr(0, mark.find('-'));
        const std::string me = std::to_string(getpid()), my_start = StartTimeOf(getpid());
        const auto name = [](const std::string& leaf, const std::string& host_part,
                             const std::string& pid, const std::string& start) {
            return "." + leaf + "." + host_part + "-" + pid + "-" + start + "-AbCd12";
        };
        const std::string reused = name("c", host, me, my_start + "1");  // a pid used again
        const std::string mine = name("d", host, me, my_start);          // this process's own
        const std::string other_host = name("e", "0123456789abcdef", std::to_string(dead), "1");
        const std::string old_style = ".f.trelvix.AbCd12";
        const std::string dead_folder = name("g", host, std::to_string(dead), "1");
        const std::string dead_link = name("h", host, std::to_string(dead), "1");
        const std::string dead_whole = name("i", host, std::to_string(dead), "1");
        for (const std::string& file : {reused, mine, other_host, old_style})
            std::ofstream(folder + "/" + file) << "cut short";
        PlantTypedFile(folder + "/" + dead_whole, kNewText, 0644);  // killed before its rename
        mkdir((folder + "/" + dead_folder).c_str(), 0755);
        ASSERT_EQ(symlink("../victim", (folder + "/" + dead_link).c_str()), 0);

        const std::string target = folder + "/x.trelvix";
        EXPECT_EQ(WriteThroughHiddenName(target, way), B_OK);
        std::vector<std::string> kept = {running, mine, other_host, old_style, dead_folder,
                                         dead_link};
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(HiddenNames(folder), kept);
        EXPECT_EQ(Read(target), kNewText);
        EXPECT_EQ(Read(dir_ / "victim"), "precious\n");

        close(hold);  // the running writer commits and ends
        int status = 0;
        ASSERT_EQ(waitpid(live, &status, 0), live);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(Read(folder + "/b.trelvix"), "cut short\n");
        EXPECT_FALSE(Exists(folder + "/" + running));
    }
}

// A stray's writer that /proc cannot tell about (its stat refused or unreadable, or not a
// stat line) may still run: its file is kept. Only a writer /proc says is gone (no such
// process, one that ended while it was read) leaves its file to be removed.
TEST_F(OutputFileTest, AStrayWhoseWriterCannotBeLookedUpIsKept)
{
    struct ProcFaults : NoUnnamedFiles {
        int Open(const char* path, int flags, mode_t mode) override
        {
            if (path != looked_up)
                return NoUnnamedFiles::Open(path, flags, mode);
            if (open_error != 0) {
                errno = open_error;
                return -1;
            }
            stat_fd = NoUnnamedFiles::Open(path, flags, mode);
            if (stat_fd < 0)  // the writer is gone: its stat, had it one, as it was
                stat_fd = NoUnnamedFiles::Open("/proc/self/stat", flags, mode);
            return stat_fd;
        }
        ssize_t Read(int fd, void* data, std::size_t size) override
        {
            if (fd != stat_fd || (read_error == 0 && !garbled))
                return NoUnnamedFiles::Read(fd, data, size);
            if (garbled && !said) {
                said = true;
                const char line[] = "not a stat line";
                std::memcpy(data, line, std::min(size, sizeof line - 1));
                return ssize_t(std::min(size, sizeof line - 1));
            }
            errno = read_error;
            return garbled ? 0 : -1;
        }
        std::string looked_up;
        int open_error = 0, read_error = 0, stat_fd = -1;
        bool garbled = false, said = false;
    };
    const struct {
        const char* what;
        int open_error, read_error;
        bool garbled, removed;
    } cases[] = {
        {"stat refused", EACCES, 0, false, false},
        {"stat failing to open", EIO, 0, false, false},
        {"stat failing to read", 0, EIO, false, false},
        {"not a stat line", 0, 0, true, false},
        {"no such process", ENOENT, 0, false, true},
        {"ended while read", 0, ESRCH, false, true},
    };
    int number = 0;
    for (const auto& c : cases) {
        // A folder of its own for each: a folder is looked through once.
        const std::string folder = dir_ / ("folder" + std::to_string(number++));
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << c.what;
        int hold = -1;
        const pid_t dead = WriterInChild(folder + "/a.trelvix", false, &hold);
        ASSERT_GT(dead, 0) << c.what;
        const std::vector<std::string> stray = HiddenNames(folder);
        ASSERT_EQ(stray.size(), 1u) << c.what;
        ProcFaults files;
        files.looked_up = "/proc/" + std::to_string(dead) + "/stat";
        files.open_error = c.open_error;
        files.read_error = c.read_error;
        files.garbled = c.garbled;
        EXPECT_EQ(WriteNew(folder + "/x.trelvix", files), B_OK) << c.what;
        EXPECT_EQ(HiddenNames(folder), c.removed ? std::vector<std::string>{} : stray) << c.what;
        EXPECT_EQ(Read(folder + "/x.trelvix"), kNewText) << c.what;
    }
}

// Another user's file is never removed, whatever its mark says.
TEST_F(OutputFileTest, AnotherUsersStrayIsKept)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a file of another user needs root to make";
    for (const HiddenNamePath& way : kHiddenNamePaths) {
        SCOPED_TRACE(way.label);
        const std::string folder = FolderFor(dir_, way);
        if (folder.empty())
            GTEST_SKIP() << "the scratch folder's file system has no unnamed files";
        int hold = -1;
        const pid_t dead = WriterInChild(folder + "/a.trelvix", false, &hold);
        ASSERT_GT(dead, 0);
        const std::vector<std::string> left = HiddenNames(folder);
        ASSERT_EQ(left.size(), 1u);
        ASSERT_EQ(chown((folder + "/" + left[0]).c_str(), 1001, 1001), 0);
        EXPECT_EQ(WriteThroughHiddenName(folder + "/x.trelvix", way), B_OK);
        EXPECT_EQ(HiddenNames(folder), left);
    }
}

// A folder is looked through for strays once, whichever way a hidden name is needed, and
// only then: never for a fresh name an unnamed file is linked to, nor for an earlier file
// left as it is.
TEST_F(OutputFileTest, AFolderIsLookedThroughOnceAndOnlyForAHiddenName)
{
    struct CountingReads : RealFileSystem {
        ssize_t ReadFolder(int fd, void* data, std::size_t size) override
        {
            ++reads;
            return RealFileSystem::ReadFolder(fd, data, size);
        }
        int Open(const char* path, int flags, mode_t mode) override
        {
            if (no_unnamed && RefusesUnnamedFile(flags))
                return -1;
            return RealFileSystem::Open(path, flags, mode);
        }
        int reads = 0;
        bool no_unnamed = false;
    } files;
    if (!TakesUnnamedFiles(dir_.Path()))
        GTEST_SKIP() << "the scratch folder's file system has no unnamed files";
    EXPECT_EQ(WriteNew(name_, files), B_OK);  // fresh
    EXPECT_EQ(WriteNew(name_, files), B_OK);  // unchanged
    EXPECT_EQ(files.reads, 0);
    PlantTypedFile(name_, "old\n", 0644);
    EXPECT_EQ(WriteNew(name_, files), B_OK);  // replaced
    const int first = files.reads;
    EXPECT_GT(first, 0);
    PlantTypedFile(name_, "old\n", 0644);
    EXPECT_EQ(WriteNew(name_, files), B_OK);
    files.no_unnamed = true;
    EXPECT_EQ(WriteNew(dir_ / "another.trelvix", files), B_OK);
    EXPECT_EQ(files.reads, first);
    ASSERT_EQ(mkdir((dir_ / "sub").c_str(), 0755), 0);
    EXPECT_EQ(WriteNew(dir_ / "sub/x.trelvix", files), B_OK);
    EXPECT_GT(files.reads, first);
    EXPECT_EQ(Read(name_), kNewText);
}

// Without /proc an unnamed file could never be given its name: a hidden name instead.
TEST_F(OutputFileTest, WithoutProcAHiddenNameIsUsed)
{
    struct NoProc : RealFileSystem {
        static bool InProc(const char* path) { return std::string_view(path).starts_with("/proc/"); }
        int Open(const char* path, int flags, mode_t mode) override
        {
            if (InProc(path)) {
                errno = ENOENT;
                return -1;
            }
            return RealFileSystem::Open(path, flags, mode);
        }
        int Lstat(const char* path, struct stat* st) override
        {
            if (InProc(path)) {
                errno = ENOENT;
                return -1;
            }
            return RealFileSystem::Lstat(path, st);
        }
        int Stat(const char* path, struct stat* st) override
        {
            if (InProc(path)) {
                errno = ENOENT;
                return -1;
            }
            return RealFileSystem::Stat(path, st);
        }
        int Link(const char* from, const char* to) override
        {
            if (InProc(from)) {
                errno = ENOENT;
                return -1;
            }
            return RealFileSystem::Link(from, to);
        }
    } files;
    for (const bool earlier : {false, true}) {
        std::filesystem::remove(name_);
        if (earlier)
            PlantTypedFile(name_, "old\n", 0640);
        const std::vector<std::string> before = Listing(dir_.Path());
        EXPECT_EQ(WriteNew(name_, files), B_OK) << earlier;
        EXPECT_EQ(Read(name_), kNewText) << earlier;
        EXPECT_EQ(PermissionsOf(name_), earlier ? 0640u : PermissionsOf(dir_ / "victim")) << earlier;
        std::vector<std::string> after = before;
        if (!earlier)
            after.push_back("x.trelvix");
        std::sort(after.begin(), after.end());
        EXPECT_EQ(Listing(dir_.Path()), after) << earlier;
    }
}

TEST_F(OutputFileTest, WithoutCommitNothingIsLeft)
{
    PlantTypedFile(name_, "old\n", 0644);
    const std::vector<std::string> before = Listing(dir_.Path());
    RealFileSystem real;
    NoUnnamedFiles no_unnamed;
    for (FileSystem* files : std::initializer_list<FileSystem*>{&real, &no_unnamed}) {
        {
            OutputFile file(*files);
            ASSERT_EQ(file.Open(name_.c_str()), B_OK);
            std::fputs(kNewText, file.Stream());
        }
        EXPECT_EQ(Read(name_), "old\n");
        EXPECT_EQ(Listing(dir_.Path()), before);
    }
}

TEST_F(OutputFileTest, AnEarlierFileTheNewOneWouldNotChangeIsLeftAsItIs)
{
    const std::string twin = dir_ / "twin";
    const struct {
        const char* what;
        std::function<void()> plant;
        bool left;
    } cases[] = {
        {"the same bytes and type", [&] { PlantTypedFile(name_, kNewText, 0640); }, true},
        {"and an attribute more",
         [&] {
             PlantTypedFile(name_, kNewText, 0640);
             setxattr(name_.c_str(), "user.comment", "mine", 4, 0);
         },
         true},
        {"untyped",
         [&] {
             PlantTypedFile(name_, kNewText, 0640);
             removexattr(name_.c_str(), "user.mime_type");
         },
         false},
        {"of another type",
         [&] {
             PlantTypedFile(name_, kNewText, 0640);
             setxattr(name_.c_str(), "user.mime_type", "text/html", 9, 0);
         },
         false},
        {"other bytes of the same length", [&] { PlantTypedFile(name_, "the old file\n", 0640); },
         false},
        {"a byte more", [&] { PlantTypedFile(name_, kNewText + std::string("\n"), 0640); }, false},
        {"a byte less", [&] { PlantTypedFile(name_, "the new file", 0640); }, false},
        {"a link to the same bytes and type",
         [&] {
             PlantTypedFile(twin, kNewText, 0640);
             ASSERT_EQ(symlink(twin.c_str(), name_.c_str()), 0);
         },
         false},
    };
    NoUnnamedFiles no_unnamed;
    for (const bool hidden : {false, true}) {
        FileSystem& files = hidden ? static_cast<FileSystem&>(no_unnamed) : Files();
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + (hidden ? ", hidden name" : "");
            std::filesystem::remove(name_);
            std::filesystem::remove(twin);
            c.plant();
            const std::vector<std::string> names = Listing(dir_.Path());
            const Status before = StatusOf(name_);
            ASSERT_EQ(WriteNewTyped(name_, files), B_OK) << what;
            const Status after = StatusOf(name_);
            EXPECT_EQ(Listing(dir_.Path()), names) << what;
            EXPECT_EQ(Read(name_), kNewText) << what;
            EXPECT_EQ(TypeOf(name_), "text/plain") << what;
            EXPECT_TRUE(after.regular) << what;
            EXPECT_EQ(after.inode == before.inode, c.left) << what;
            if (c.left) {
                EXPECT_EQ(PermissionsOf(name_), 0640u) << what;
                EXPECT_TRUE(after.modified == before.modified) << what;
                EXPECT_TRUE(after.changed == before.changed) << what;
            }
        }
    }
    EXPECT_EQ(Read(twin), kNewText);
}

// A new file never takes the earlier file's set-id and sticky bits, so an earlier file that
// has them is not what the new one would be, whatever else is the same: it is replaced, and
// the new file has its other bits alone. So both where the bytes are held and compared
// beforehand, and (root, over a file of a group it is not in) where the new file is made at
// once and compared as made.
TEST_F(OutputFileTest, AnEarlierFileWithSetIdOrStickyBitsIsReplaced)
{
    const gid_t strangers = 4000;
    const bool made_at_once = geteuid() == 0 && !InGroupForTest(strangers);
    for (const bool at_once : {false, true}) {
        if (at_once && !made_at_once)
            break;
        for (const mode_t special : {mode_t(S_ISUID), mode_t(S_ISGID), mode_t(S_ISVTX),
                                     mode_t(S_ISUID | S_ISGID)}) {
            const std::string what = (at_once ? "made at once, " : "held, ") + std::to_string(special);
            PlantTypedFile(name_, kNewText, 0640);
            if (at_once) {
                ASSERT_EQ(chown(name_.c_str(), geteuid(), strangers), 0) << what;
            }
            ASSERT_EQ(chmod(name_.c_str(), 0640 | special), 0) << what;
            ASSERT_EQ(PermissionsOf(name_), 0640 | special) << what;
            const Status before = StatusOf(name_);
            ASSERT_EQ(WriteNewTyped(name_), B_OK) << what;
            EXPECT_NE(StatusOf(name_).inode, before.inode) << what;
            EXPECT_EQ(PermissionsOf(name_), 0640u) << what;
            EXPECT_EQ(Read(name_), kNewText) << what;
            EXPECT_EQ(TypeOf(name_), "text/plain") << what;
        }
    }
    // Without them, the same file is left as it is either way.
    PlantTypedFile(name_, kNewText, 0640);
    const Status before = StatusOf(name_);
    ASSERT_EQ(WriteNewTyped(name_), B_OK);
    EXPECT_EQ(StatusOf(name_).inode, before.inode);
    if (!made_at_once)
        GTEST_SKIP() << "a file of a group the writer is not in needs root to make";
}

// Over an earlier file of the user's own the bytes wait in memory: one already as the new
// file would be is settled without a new file being made at all, one that differs gets it
// then, with the failure of making it as the status.
TEST_F(OutputFileTest, AnUnchangedEarlierFileNeedsNoNewFile)
{
    for (const bool same : {true, false}) {
        PlantTypedFile(name_, same ? kNewText : "old\n", 0640);
        const Status before = StatusOf(name_);
        FaultyFileSystem files;
        files.fault = {Call::kOpen, 1, EIO};
        EXPECT_EQ(WriteNewTyped(name_, files), same ? B_OK : B_IO_ERROR) << same;
        EXPECT_EQ(files.fault.seen, same ? 0 : 1) << same;
        EXPECT_EQ(Read(name_), same ? kNewText : "old\n") << same;
        EXPECT_EQ(StatusOf(name_).inode, before.inode) << same;
    }
}

// How many of this process's descriptors are open on files no longer in any folder.
int DeletedFilesHeld()
{
    int held = 0;
    for (const auto& link : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(link.path(), error).string();
        held += !error && target.ends_with(" (deleted)");
    }
    return held;
}

// A replaced file is let go of soon, on another thread: never more than a few are held,
// and none once the closing thread has caught up.
TEST_F(OutputFileTest, ReplacedFilesAreLetGoSoon)
{
    if (!std::filesystem::exists("/proc/self/fd"))
        GTEST_SKIP() << "no /proc to count descriptors in";
    ASSERT_EQ(DeletedFilesHeld(), 0);
    int most = 0;
    for (int i = 0; i < 40; ++i) {
        PlantTypedFile(name_, "earlier " + std::to_string(i) + "\n", 0640);
        ASSERT_EQ(WriteNewTyped(name_), B_OK);
        most = std::max(most, DeletedFilesHeld());
    }
    EXPECT_LE(most, 5);
    for (int wait = 0; wait < 500 && DeletedFilesHeld() > 0; ++wait)
        usleep(10 * 1000);
    EXPECT_EQ(DeletedFilesHeld(), 0);
    EXPECT_EQ(Read(name_), kNewText);
}

// Elsewhere than on a local disk (here tmpfs) the earlier file is let go before the rename,
// as a network file system would otherwise keep it under another name.
TEST_F(OutputFileTest, OnlyOnALocalDiskIsAReplacedFileHeld)
{
    const std::string folder = dir_ / "tmpfs";
    std::filesystem::create_directory(folder);
    Mount tmpfs("tmpfs", folder);
    if (!tmpfs.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    if (!std::filesystem::exists("/proc/self/fd"))
        GTEST_SKIP() << "no /proc to count descriptors in";
    const std::string name = folder + "/x.trelvix";
    for (int i = 0; i < 10; ++i) {
        PlantTypedFile(name, "earlier " + std::to_string(i) + "\n", 0640);
        ASSERT_EQ(WriteNewTyped(name), B_OK);
        EXPECT_EQ(DeletedFilesHeld(), 0) << i;
    }
    EXPECT_EQ(Read(name), kNewText);
}

// The comparison alone, as when a link takes the earlier file's place after the name was
// looked at: the file itself is what the new one would be, a link to it is not.
TEST_F(OutputFileTest, TheComparisonNeverFollowsALink)
{
    const std::string twin = dir_ / "twin", fresh = dir_ / "fresh";
    PlantTypedFile(twin, kNewText, 0640);
    PlantTypedFile(fresh, kNewText, 0640);
    ASSERT_EQ(symlink(twin.c_str(), name_.c_str()), 0);
    const int fd = open(fresh.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const auto& [path, same] : {std::pair{twin, true}, std::pair{name_, false}}) {
        const int earlier = OpenEarlierFile(path.c_str());
        EXPECT_EQ(ReplacementChangesNothing(earlier, fd, kNewText), same) << path;
        if (earlier >= 0)
            close(earlier);
    }
    close(fd);
}

}  // namespace
