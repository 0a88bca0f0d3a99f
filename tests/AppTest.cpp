// Tests of the conversion job and the intake hooks, in process.
#include "App.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <sys/xattr.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/Launch.h"
#include "platform/linux/icon/FileManagers.h"
#include "platform/linux/icon/ThemeIcons.h"
#include "support/CapturedStdout.h"
#include "support/ExpectedConversion.h"
#include "support/FakeFileSystem.h"
#include "support/Files.h"
#include "support/FixtureTheme.h"
#include "support/Mount.h"
#include "support/Pictures.h"
#include "support/QuesselAppAccess.h"
#include "support/TempDir.h"

namespace {

// Runs conversions inside the test process and checks three results: the returned status, the text
// printed to stdout, and what is left on disk. Convert resolves a path to an entry_ref, captures
// stdout and calls the application's job directly, while the intake tests post messages and run
// the whole loop. Failures come from mounts, from substitute file systems put in use for a scope,
// or from a spoilt icon theme. The umask, the file system in use, the file manager and the launch
// arguments are shared by the whole process, so tests that change them put them back.
entry_ref RefFor(const std::string& path)
{
    entry_ref ref;
    EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
    return ref;
}

std::string ExpectedFile(const std::string& path)
{
    return ExpectedConversion(path).file;
}

struct Conversion {
    status_t status;
    std::string trace;
};

// The path is resolved before the capture starts, so the trace holds only what the conversion
// prints. The text is taken while the capture is still alive. A path that fails to resolve marks
// the test as failed but does not stop the conversion.
Conversion Convert(const std::string& path)
{
    entry_ref ref = RefFor(path);
    CapturedStdout out;
    const status_t status = QuesselAppAccess::MakeTrelvix(ref);
    return {status, out.Text()};
}

std::string Opening(const std::string& point_file)
{
    return "Got the icon.\nOpening " + point_file + "...\n";
}

class JobTest : public testing::Test {
protected:
    // The trace prints resolved paths, so expected lines are built from the canonical folder; they
    // would not match if the temporary folder were reached through a symbolic link. This
    // initializer reads dir_, so dir_ must stay declared before real_.
    JobTest() : real_(std::filesystem::canonical(dir_.Path()).string())
    {
        std::ofstream(dir_ / "report.txt") << "a report\n";
        std::ofstream(dir_ / "a.trelvix") << "; an older point file\n";
        mkdir((dir_ / "folder").c_str(), 0755);
    }

    TempDir dir_;
    std::string real_;
};

TEST_F(JobTest, WritesATypedPointFileBesideTheEntry)
{
    const struct {
        const char* entry;
        const char* point_file;
    } cases[] = {
        {"report.txt", "report.txt.trelvix"},  // the extension stays
        {"folder", "folder.trelvix"},          // beside the folder, not in it
        {"a.trelvix", "a.trelvix.trelvix"},    // a point file converts too
    };
    for (const auto& c : cases) {
        const std::string point_file = real_ + "/" + c.point_file;
        const Conversion result = Convert(dir_ / c.entry);
        EXPECT_EQ(result.status, B_OK) << c.entry;
        EXPECT_EQ(Read(point_file), ExpectedFile(dir_ / c.entry)) << c.entry;
        EXPECT_EQ(TypeOf(point_file), "text/plain") << c.entry;
        const auto lines = Lines(result.trace);
        // Two opening lines come before 2049 lines of conversion trace, so lines[2] is the first
        // of those. The assertion must stop the test on a wrong count, because lines[2] is indexed
        // below.
        ASSERT_EQ(lines.size(), 2u + 2049u) << c.entry;
        EXPECT_EQ(result.trace.substr(0, Opening(point_file).size()), Opening(point_file));
        EXPECT_EQ(lines[2].substr(0, 7), "bits = ");
    }
}

TEST_F(JobTest, ASecondConversionReplacesTheFirst)
{
    const std::string point_file = dir_ / "report.txt.trelvix";
    // The planted file is filler, so comparing the complete contents afterwards catches both text
    // appended to it and a leftover tail. The second conversion then runs over the first one's own
    // output.
    std::ofstream(point_file) << std::string(100000, 'x');
    ASSERT_EQ(Convert(dir_ / "report.txt").status, B_OK);
    ASSERT_EQ(Convert(dir_ / "report.txt").status, B_OK);
    EXPECT_EQ(Read(point_file), ExpectedFile(dir_ / "report.txt"));
}

TEST_F(JobTest, AnEntryWithoutAnIconPrintsAndWritesNothing)
{
    const Conversion result = Convert(dir_ / "missing");
    EXPECT_EQ(result.status, B_ENTRY_NOT_FOUND);
    // Not even "Got the icon." may appear, which places the failure before the opening lines.
    // RefFor still has to succeed for the missing name, so the error comes from the job and not
    // from resolving the path.
    EXPECT_EQ(result.trace, "");
    EXPECT_FALSE(Exists(dir_ / "missing.trelvix"));
}

TEST_F(JobTest, AnIconThatCannotLoadPrintsAndWritesNothing)
{
    FixtureTheme theme;
    theme.SpoilTextIcon(Spoilt::kTruncatedPng);
    // The spoilt theme stays in use until the test ends, so the folder's conversion at the end
    // runs under it too. That shows that one bad icon does not spoil the others.
    const FixtureThemeInUse in_use(theme);
    const std::string earlier = "; an earlier point file\n";
    std::ofstream(dir_ / "report.txt.trelvix") << earlier;
    const Conversion result = Convert(dir_ / "report.txt");
    EXPECT_EQ(result.status, B_IO_ERROR);
    EXPECT_EQ(result.trace, "");
    EXPECT_EQ(Read(dir_ / "report.txt.trelvix"), earlier);
    // The earlier file was planted without a type, so an empty type here shows that the failed run
    // did not set one either.
    EXPECT_EQ(TypeOf(dir_ / "report.txt.trelvix"), "");
    // An entry whose icon loads still converts.
    EXPECT_EQ(Convert(dir_ / "folder").status, B_OK);
    EXPECT_EQ(Read(dir_ / "folder.trelvix"), ExpectedFile(dir_ / "folder"));
}

TEST_F(JobTest, AFailedOpenLeavesNothing)
{
    // The entry's 250 characters fit the usual Linux limit of 255 for a name, but adding the 8 of
    // ".trelvix" makes 258, so only the point file's name is refused.
    const std::string long_name(250, 'n');  // its point file's name is too long
    std::ofstream(dir_ / long_name) << "x";
    const Conversion result = Convert(dir_ / long_name);
    EXPECT_EQ(result.status, B_NAME_TOO_LONG);
    EXPECT_EQ(result.trace, Opening(real_ + "/" + long_name + ".trelvix"));
}

TEST_F(JobTest, ADirectoryThatCannotBeWritten)
{
    const std::string locked = dir_ / "locked";
    mkdir(locked.c_str(), 0755);
    Mount tmpfs("tmpfs", locked, "size=1m");
    status_t expected = B_PERMISSION_DENIED;
    // Permission bits do not hold root back, so root needs a file system remounted read-only,
    // which reports a different status from a folder without write permission. In both branches
    // the entry is created first, since nothing can be added once the folder is locked.
    if (tmpfs.Mounted()) {
        std::ofstream(locked + "/entry") << "x";
        ASSERT_TRUE(tmpfs.MakeReadOnly());
        expected = B_READ_ONLY_DEVICE;
    } else if (geteuid() != 0) {
        std::ofstream(locked + "/entry") << "x";
        chmod(locked.c_str(), 0555);
    } else {
        GTEST_SKIP() << "root, and no read-only mount can be made here";
    }
    const Conversion result = Convert(locked + "/entry");
    EXPECT_EQ(result.status, expected);
    EXPECT_EQ(result.trace, Opening(real_ + "/locked/entry.trelvix"));
    EXPECT_FALSE(Exists(locked + "/entry.trelvix"));
}

TEST_F(JobTest, AFullDiskLeavesNoShortFileAndKeepsAnEarlierOne)
{
    const std::string small = dir_ / "small";
    mkdir(small.c_str(), 0755);
    Mount tmpfs("tmpfs", small, "size=40k");
    if (!tmpfs.Mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const std::string earlier = "; an earlier point file\n";
    std::ofstream(small + "/entry") << "x";
    std::ofstream(small + "/again") << "x";
    PlantTypedFile(small + "/again.trelvix", earlier, 0644);
    // "entry" has no point file yet and "again" has one, so the same full disk is tried for a
    // fresh name and for a replacement. The listing is taken anew before each conversion, and any
    // file left behind would change it.
    for (const std::string name : {"entry", "again"}) {
        const std::vector<std::string> before = Listing(small);
        const Conversion result = Convert(small + "/" + name);
        EXPECT_EQ(result.status, B_DEVICE_FULL) << name;
        EXPECT_EQ(Lines(result.trace).size(), 2u + 2049u) << name;  // the trace is whole all the same
        EXPECT_EQ(Listing(small), before) << name;
    }
    EXPECT_EQ(Read(small + "/again.trelvix"), earlier);
    EXPECT_EQ(TypeOf(small + "/again.trelvix"), "text/plain");
}

TEST_F(JobTest, FailedWritesAndClosesLeaveNoShortFile)
{
    struct FailingWrites : RealFileSystem {
        ssize_t Write(int, const void*, std::size_t) override
        {
            errno = EIO;
            return -1;
        }
    } failing_writes;
    // Accepts half of the first write and fails the next with ENOSPC. A writer that ignored the
    // short count would report success with half a file; one that goes on with the rest meets the
    // error. The flag is not reset, so one object serves one conversion.
    struct ShortWrites : RealFileSystem {
        ssize_t Write(int fd, const void* data, std::size_t size) override
        {
            if (!first) {
                errno = ENOSPC;
                return -1;
            }
            first = false;
            return RealFileSystem::Write(fd, data, size / 2);
        }
        bool first = true;
    } short_writes;
    struct FailingCloses : RealFileSystem {
        int Close(int fd) override
        {
            // The descriptor is passed on to the real close before the error is reported, so the
            // simulated failure does not leak it.
            RealFileSystem::Close(fd);
            errno = EIO;
            return -1;
        }
    } failing_closes;
    const struct {
        const char* what;
        FileSystem& files;
        status_t status;
    } cases[] = {
        {"write", failing_writes, B_IO_ERROR},
        {"short write", short_writes, B_DEVICE_FULL},
        {"close", failing_closes, B_IO_ERROR},
    };
    for (const auto& c : cases) {
        const FileSystemInUse in_use(c.files);
        const Conversion result = Convert(dir_ / "report.txt");
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(Lines(result.trace).size(), 2u + 2049u) << c.what;
        EXPECT_FALSE(Exists(dir_ / "report.txt.trelvix")) << c.what;
    }
}

TEST_F(JobTest, AFileSystemWithoutTypesGetsTheFileUntyped)
{
    const std::string plain = dir_ / "plain";
    mkdir(plain.c_str(), 0755);
    Mount ramfs("ramfs", plain);
    if (!ramfs.Mounted())
        GTEST_SKIP() << "mounting a ramfs, which has no user attributes, needs root";
    std::ofstream(plain + "/entry") << "x";
    // The missing type is reported as a status but is not treated as a failed write: the complete
    // file must stay in place, as the next two checks require.
    EXPECT_EQ(Convert(plain + "/entry").status, B_UNSUPPORTED);
    EXPECT_EQ(Read(plain + "/entry.trelvix"), ExpectedFile(plain + "/entry"));
    EXPECT_EQ(Listing(plain), (std::vector<std::string>{"entry", "entry.trelvix"}));
    // Converted again, the untyped point file it would not change is left as it is.
    struct stat before, after;
    ASSERT_EQ(lstat((plain + "/entry.trelvix").c_str(), &before), 0);
    EXPECT_EQ(Convert(plain + "/entry").status, B_UNSUPPORTED);
    ASSERT_EQ(lstat((plain + "/entry.trelvix").c_str(), &after), 0);
    // Putting a new file at the name would normally give it another inode number, so an equal
    // number shows the old file was kept, which comparing contents could not tell.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Listing(plain), (std::vector<std::string>{"entry", "entry.trelvix"}));
}

TEST_F(JobTest, EveryFailingCallLeavesWhatWasAtTheName)
{
    const struct {
        const char* what;
        Call call;
        int error;
    } calls[] = {  // each failing in turn, on every call it gets
        {"lstat", Call::kLstat, EIO},        {"access", Call::kAccess, EIO},
        {"open", Call::kOpen, ENOSPC},       {"open", Call::kOpen, EDQUOT},
        {"fchown", Call::kChown, EIO},       {"fchown", Call::kChown, EROFS},
        {"fchmod", Call::kChmod, EIO},       {"write", Call::kWrite, ENOSPC},
        {"write", Call::kWrite, EIO},        {"write", Call::kWrite, EFBIG},
        {"write", Call::kWrite, EDQUOT},     {"fsetxattr", Call::kSetType, ENOSPC},
        {"fsetxattr", Call::kSetType, EIO},  {"linkat", Call::kLink, ENOSPC},
        {"close", Call::kClose, EIO},        {"rename", Call::kRename, EIO},
        {"rename", Call::kRename, ENOSPC},
    };
    const std::string entry = dir_ / "report.txt";
    const std::string point_file = entry + ".trelvix";
    const std::string earlier = "; an earlier point file\n";
    // With a umask of 022 a file created with 0666 ends up as 0644, which is what the fresh name
    // cases expect. Without fixing it, the result would depend on the shell that runs the tests.
    const mode_t umask_before = umask(022);
    const std::string expected = ExpectedFile(entry);  // on the real file system
    FaultyFileSystem files;
    const FileSystemInUse in_use(files);
    for (const bool no_tmpfile : {false, true}) {
        for (const bool has_earlier : {true, false}) {
            const std::string how = std::string(no_tmpfile ? "hidden name" : "O_TMPFILE") +
                                    (has_earlier ? ", over an earlier file" : ", fresh name");
            for (const auto& c : calls) {
                // A good run first, counting the calls the case can make fail.
                const auto plant = [&] {
                    std::filesystem::remove(point_file);
                    if (has_earlier)
                        PlantTypedFile(point_file, earlier, 0640);
                };
                plant();
                const std::vector<std::string> before = Listing(dir_.Path());
                // Number 0 makes no call fail, so this run succeeds and only counts how often the
                // chosen call is made. The fault is assigned again before each failing run, so the
                // count has to be copied out before that loop.
                files.fault = {c.call, 0, 0, no_tmpfile};
                ASSERT_EQ(Convert(entry).status, B_OK) << how;
                ASSERT_EQ(Read(point_file), expected) << how;
                EXPECT_EQ(TypeOf(point_file), "text/plain") << how;
                EXPECT_EQ(PermissionsOf(point_file), has_earlier ? 0640u : 0644u) << how;
                const std::vector<std::string> after_success = Listing(dir_.Path());
                const int count = files.fault.seen;
                // Each occurrence gets a run of its own: if the good run made the call twice, the
                // first run fails call 1 and the second fails call 2. Planting again restores the
                // starting state, so the listing taken before the good run stays valid for
                // comparison.
                for (int n = 1; n <= count; ++n) {
                    plant();
                    files.fault = {c.call, n, c.error, no_tmpfile};
                    const std::string what = how + ": " + c.what + " #" + std::to_string(n) +
                                             " fails with " + std::strerror(c.error);
                    EXPECT_EQ(Convert(entry).status, StatusFromErrno(c.error)) << what;
                    EXPECT_EQ(Listing(dir_.Path()), before) << what;
                    if (!has_earlier)
                        continue;
                    EXPECT_EQ(Read(point_file), earlier) << what;
                    EXPECT_EQ(TypeOf(point_file), "text/plain") << what;
                    EXPECT_EQ(PermissionsOf(point_file), 0640u) << what;
                }
                // A good run adds exactly the point file at a fresh name and nothing over an
                // earlier one. A hidden name left behind would make the count one too high.
                EXPECT_EQ(after_success.size(), before.size() + (has_earlier ? 0 : 1)) << how;
                // The path's steps: the link only for O_TMPFILE, the rename only after a
                // hidden name, the permission check, owner and bits only over an earlier
                // file.
                const bool earlier_only = c.call == Call::kAccess || c.call == Call::kChown ||
                                          c.call == Call::kChmod;
                // A call that is never made gives a count of 0, and the failing loop then checks
                // nothing without complaint; this comparison catches that. For example, rename
                // must not be called for a fresh name with O_TMPFILE, but must be over an earlier
                // file, since linkat cannot replace an existing name.
                const bool used = c.call == Call::kLink   ? !no_tmpfile :
                                  c.call == Call::kRename ? has_earlier || no_tmpfile :
                                  earlier_only            ? has_earlier :
                                                            true;
                EXPECT_EQ(count > 0, used) << how << ": " << c.what << " called " << count;
            }
        }
    }
    umask(umask_before);
}

// Whether the unprivileged user `nobody` may open `path` for reading: asked in a child that
// has become that user.
bool NobodyMayRead(const std::string& path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const uid_t nobody = 65534;
        // The order is required: the extra groups and the group ids go first, because once the
        // user id is given up the process may no longer change them. Skipping the groups would
        // leave the child with root's group access.
        if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
            setresuid(nobody, nobody, nobody) != 0)
            _exit(2);
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // Exit status 0 means the file opened, 1 that it did not, and 2 above that the child could
        // not change user. Using _exit keeps the child from running the test program's exit
        // handlers or flushing its copied output buffers.
        _exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that was killed or could not become the other user fails the test here, so that it
    // is not mistaken for a proper refusal to read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << path;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Gives the file at `path`, of permission bits 0644, an access list that keeps the user
// `nobody` out: false where the file system takes none.
bool KeepNobodyOut(const std::string& path)
{
    struct Entry {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    };
    struct List {
        std::uint32_t version = 2;
        // The entry for nobody grants nothing, while group, mask and others keep read permission.
        // The mode bits therefore still show 0644, so code that looks only at them would take the
        // picture for one that everybody may read.
        Entry entries[5] = {{0x01, 6, ~0u},    // the owner
                            {0x02, 0, 65534},  // nobody
                            {0x04, 4, ~0u},    // the group
                            {0x10, 4, ~0u},    // the mask
                            {0x20, 4, ~0u}};   // others
    } list;
    return setxattr(path.c_str(), "system.posix_acl_access", &list, sizeof list, 0) == 0;
}

// A point file carries the pixels of the picture it was drawn from, so a neighbour who
// points the user's run at a picture of the user's (a link to it in a folder they share, or
// a folder whose .directory names it, as KDE's file manager shows it) must not be able to
// read it through the point file. The scratch folder is open to all, as a home may be.
class PrivatePictureTest : public testing::Test {
protected:
    PrivatePictureTest()
    {
        UseFileManager(FileManager::kDolphin);
        chmod(dir_.Path().c_str(), 0755);
        mkdir(mine_.c_str(), 0755);
        mkdir(shared_.c_str(), 0777);
        // mkdir applies the umask, so asking for 0777 under 022 gives only 0755. chmod does not,
        // and it also sets the sticky bit, as on a shared temporary folder.
        chmod(shared_.c_str(), 01777);
        EXPECT_TRUE(SavePicture(Halves(32, 32, 0xff0000, 0x0000ff).get(), picture_, "png"));
        EXPECT_EQ(symlink(picture_.c_str(), (shared_ + "/link").c_str()), 0);
        mkdir((shared_ + "/folder").c_str(), 0755);
        std::ofstream(shared_ + "/folder/.directory")
            << "[Desktop Entry]\nIcon=" << picture_ << "\n";
        // This comes after the folders and the picture are made, and the old value is kept for the
        // destructor. Point files made by the tests then start from 0644 unless the picture
        // narrows them.
        umask_ = umask(022);
    }
    ~PrivatePictureTest() override
    {
        umask(umask_);
        UseFileManager(std::nullopt);
    }

    FixtureTheme theme_;
    // Declared after theme_, so it is destroyed first and the theme outlives its use.
    const FixtureThemeInUse in_use_{theme_};
    TempDir dir_;
    const std::string mine_ = dir_ / "mine";
    const std::string picture_ = mine_ + "/photo.png";
    const std::string shared_ = dir_ / "shared";
    mode_t umask_ = 0;
};

TEST_F(PrivatePictureTest, APictureOthersMayNotReadMakesAPointFileOnlyTheUserMay)
{
    const struct {
        const char* what;
        mode_t folder, picture;
        bool nobody_kept_out;  // by an access list
        bool open;             // others may read the picture
    } cases[] = {
        {"a private picture", 0755, 0600, false, false},
        {"a picture its group alone may read", 0755, 0640, false, false},
        {"in a folder others may not enter", 0750, 0644, false, false},
        {"in a folder others may enter but not list", 0711, 0644, false, true},
        {"a picture an access list keeps one user from", 0755, 0644, true, false},
        {"a picture anybody may read", 0755, 0644, false, true},
    };
    const bool as_root = geteuid() == 0;
    for (const auto& c : cases) {
        chmod(mine_.c_str(), c.folder);
        // The list from an earlier case must go before the bits are set. While a list is present,
        // chmod changes its mask instead of the plain group permission, and the entry for nobody
        // would still apply to the last case, which expects an open picture.
        removexattr(picture_.c_str(), "system.posix_acl_access");
        chmod(picture_.c_str(), c.picture);
        if (c.nobody_kept_out && !KeepNobodyOut(picture_)) {
            std::printf("skipped: the scratch folder's file system takes no access lists\n");
            continue;
        }
        if (as_root) {
            // Checks the table itself: the kernel must agree with the "open" column before the
            // point file is judged by it.
            EXPECT_EQ(NobodyMayRead(picture_), c.open) << c.what;
        }
        for (const char* entry : {"link", "folder"}) {
            const std::string what = std::string(c.what) + ", " + entry;
            const std::string point_file = shared_ + "/" + entry + ".trelvix";
            // Starting without a point file makes the permissions below those of a fresh file,
            // with nothing carried over from the previous case.
            std::filesystem::remove(point_file);
            ASSERT_EQ(Convert(shared_ + "/" + entry).status, B_OK) << what;
            // There is no middle result: a picture of 0640 gives a point file of 0600, not 0640,
            // because the point file's group need not be the picture's. A folder of 0711 still
            // counts as open, since entering it is enough to read a file whose name is known.
            EXPECT_EQ(PermissionsOf(point_file), c.open ? 0644u : 0600u) << what;
            if (as_root) {
                EXPECT_EQ(NobodyMayRead(point_file), c.open) << what;
            }
        }
    }
    // Drawn from the picture indeed: neither point file is what the entry shows without it.
    const std::string drawn[] = {Read(shared_ + "/link.trelvix"), Read(shared_ + "/folder.trelvix")};
    std::ofstream(mine_ + "/notes.txt") << "notes\n";
    std::filesystem::remove(shared_ + "/link");
    ASSERT_EQ(symlink((mine_ + "/notes.txt").c_str(), (shared_ + "/link").c_str()), 0);
    std::filesystem::remove(shared_ + "/folder/.directory");
    for (const char* entry : {"link", "folder"})
        ASSERT_EQ(Convert(shared_ + "/" + entry).status, B_OK) << entry;
    EXPECT_NE(Read(shared_ + "/link.trelvix"), drawn[0]);
    EXPECT_NE(Read(shared_ + "/folder.trelvix"), drawn[1]);
    // By now the permission bits have been checked for any user; the skip only reports that the
    // reads as another user did not run.
    if (!as_root)
        GTEST_SKIP() << "reading the point files as another user needs root";
}

// An earlier point file of the user's own keeps its permission bits only as far as the
// picture allows: one others may read is replaced even where its bytes and type would stay.
TEST_F(PrivatePictureTest, AnEarlierPointFileOpenToOthersIsNarrowed)
{
    const std::string point_file = shared_ + "/link.trelvix";
    for (const mode_t earlier : {0644, 0664, 0751, 0600}) {
        std::filesystem::remove(point_file);
        // The picture is open for the first conversion and closed for the second, while its pixels
        // stay the same. The second run thus has identical bytes and type to write, and only the
        // permissions give it a reason to act.
        chmod(picture_.c_str(), 0644);
        ASSERT_EQ(Convert(shared_ + "/link").status, B_OK);
        const std::string bytes = Read(point_file);
        chmod(point_file.c_str(), earlier);
        chmod(picture_.c_str(), 0600);
        ASSERT_EQ(Convert(shared_ + "/link").status, B_OK) << earlier;
        // Group and other bits go and the owner's bits stay: 0644 and 0664 become 0600, 0751
        // becomes 0700, and 0600 is unchanged.
        EXPECT_EQ(PermissionsOf(point_file), earlier & 0700) << earlier;
        EXPECT_EQ(Read(point_file), bytes) << earlier;
        EXPECT_EQ(TypeOf(point_file), "text/plain") << earlier;
    }
}

// The intake, with the loop run over messages built in the test.
class IntakeTest : public testing::Test {
protected:
    // The launch arguments are set to the program's name alone before an application is
    // constructed, so the message a test posts is the only source of entries.
    IntakeTest() { SetLaunchArguments({"quessel"}); }
    ~IntakeTest() override { SetLaunchArguments({}); }

    std::string RunWith(const BMessage& message)
    {
        QuesselApp app;
        // The message is queued before the loop starts, and the capture begins after the
        // application is constructed, so the text returned covers the run only.
        app.PostMessage(&message);
        CapturedStdout out;
        app.Run();  // returns only once a hook has asked to quit
        return out.Text();
    }
};

TEST_F(IntakeTest, OnlyTheProgramsOwnPathConvertsNothing)
{
    BMessage argv(B_ARGV_RECEIVED);
    argv.AddString("argv", "quessel");
    EXPECT_EQ(RunWith(argv), "");
}

TEST_F(IntakeTest, AnEntryListWithoutRefsConvertsNothing)
{
    BMessage refs(B_REFS_RECEIVED);
    refs.AddString("note", "no refs here");
    EXPECT_EQ(RunWith(refs), "RefsReceived():\n"
                             "BMessage '_REF' (0x5f524546) {\n"
                             "    note[0] string: \"no refs here\"\n"
                             "}\n");
}

TEST_F(IntakeTest, AQuitSignalBeforeTheFirstEntryConvertsNone)
{
    TempDir dir;
    std::ofstream(dir / "a") << "a";
    std::ofstream(dir / "b") << "b";
    BMessage argv(B_ARGV_RECEIVED);
    BMessage refs(B_REFS_RECEIVED);
    // The first argument is the program's own path and is not converted, so it has to be there for
    // "a" and "b" to count as entries.
    argv.AddString("argv", "quessel");
    for (const char* name : {"a", "b"}) {
        argv.AddString("argv", (dir / name).c_str());
        const entry_ref ref = RefFor(dir / name);
        refs.AddRef("refs", &ref);
    }
    for (const BMessage* message : {&argv, &refs}) {
        QuesselApp app;
        app.PostMessage(message);
        // The application must exist before the signal is raised; without it, the default action
        // of SIGTERM would end the test process.
        raise(SIGTERM);  // taken by the application, and seen before the first entry
        CapturedStdout out;
        app.Run();
        const std::string trace = out.Text();
        // The test searches for the icon line instead of expecting an empty trace, because an
        // entry list is printed when it arrives, even if nothing is converted.
        EXPECT_EQ(trace.find("Got the icon."), std::string::npos) << trace;
        EXPECT_FALSE(Exists(dir / "a.trelvix"));
    }
}

// The capture the tests above rely on keeps no descriptor once it is gone.
TEST(CapturedStdout, LeavesNoDescriptorOpen)
{
    const auto open_descriptors = [] {
        // Reading the folder opens a descriptor that is counted as well, but it is there in both
        // counts and so cancels out.
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto before = open_descriptors();
    for (int i = 0; i < 20; ++i) {
        CapturedStdout out;
        std::printf("line %d\n", i);
        EXPECT_EQ(out.Text(), "line " + std::to_string(i) + "\n");
    }
    EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
