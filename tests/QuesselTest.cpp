// End-to-end tests of the quessel program: every run goes through RunQuessel.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include "support/ExpectedConversion.h"
#include "support/Files.h"
#include "support/Mount.h"
#include "support/Pictures.h"
#include "support/RunProgram.h"
#include "support/SvgBomb.h"
#include "support/TempDir.h"
#include "support/ThumbnailCache.h"

namespace {

const std::string kQuessel = QUESSEL_BINARY;

RunResult RunQuessel(const std::vector<std::string>& args, RunOptions options = {})
{
    std::vector<std::string> argv = {kQuessel};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, options);
}

// The point file and the trace a conversion of `path` must give, without the trace's
// first line, which holds an address.
ReferenceOutput Expected(const std::string& path)
{
    ReferenceOutput out = ExpectedConversion(path);
    out.trace.erase(0, out.trace.find('\n') + 1);
    return out;
}

// What one conversion prints after its first line, with the stride line's address
// replaced by ADDRESS.
std::string ConversionTrace(const std::string& point_file, const std::string& entry)
{
    return "Got the icon.\nOpening " + point_file + "...\nbits = ADDRESS, bpr = 32\n" +
           Expected(entry).trace;
}

std::string MaskAddresses(const std::string& trace)
{
    static const std::regex address("bits = [0-9a-f]{8,16}, bpr");
    return std::regex_replace(trace, address, "bits = ADDRESS, bpr");
}

class QuesselTest : public testing::Test {
protected:
    QuesselTest() : real_(std::filesystem::canonical(dir_.Path()).string())
    {
        std::ofstream(dir_ / "report.txt") << "a report\n";
        options_.cwd = dir_.Path();
    }

    // Expects a complete, typed point file for `name` in the test folder.
    void ExpectConverted(const std::string& name)
    {
        const std::string point_file = dir_ / (name + ".trelvix");
        EXPECT_EQ(Read(point_file), Expected(dir_ / name).file) << name;
        EXPECT_EQ(TypeOf(point_file), "text/plain") << name;
    }

    TempDir dir_;
    std::string real_;
    RunOptions options_;
};

TEST_F(QuesselTest, TheTraceOfOneConversion)
{
    const RunResult run = RunQuessel({"report.txt"}, options_);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(MaskAddresses(run.out),
              "ArgvReceived() on report.txt\n" +
                  ConversionTrace(real_ + "/report.txt.trelvix", dir_ / "report.txt"));
    EXPECT_TRUE(std::regex_search(run.out, std::regex("\nbits = [0-9a-f]{8,}, bpr = 32\n")));
    ExpectConverted("report.txt");
}

TEST_F(QuesselTest, ArgumentLists)
{
    const std::string too_long(250, 'n');
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> converted;
        std::string trace;  // when not one conversion after each "ArgvReceived() on" line
    } cases[] = {
        {"the same path twice", {"report.txt", "report.txt"}, {"report.txt"}, ""},
        {"a path that does not resolve", {"missing/x"}, {}, "ArgvReceived() on missing/x\n"},
        {"an entry that does not exist", {"missing"}, {}, "ArgvReceived() on missing\n"},
        {"awkward names", {"with space", "new\nline", "bad\xff\xfe", "-dash"},
         {"with space", "new\nline", "bad\xff\xfe", "-dash"}, ""},
        {"a point file name over the limit", {too_long}, {},
         "ArgvReceived() on " + too_long + "\nGot the icon.\nOpening " + real_ + "/" + too_long +
             ".trelvix...\n"},
    };
    for (const auto& c : cases) {
        for (const std::string& name : c.converted)
            std::ofstream(dir_ / name) << name;
        std::ofstream(dir_ / too_long) << "x";
        const RunResult run = RunQuessel(c.args, options_);
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        std::string expected = c.trace;
        if (c.trace.empty()) {
            for (const std::string& arg : c.args)
                expected += "ArgvReceived() on " + arg + "\n" +
                            ConversionTrace(real_ + "/" + arg + ".trelvix", dir_ / arg);
        }
        EXPECT_EQ(MaskAddresses(run.out), expected) << c.what;
        for (const std::string& name : c.converted)
            ExpectConverted(name);
        EXPECT_FALSE(Exists(dir_ / (too_long + ".trelvix"))) << c.what;
    }
}

// Files opened with the program through its desktop file, as a file manager does, with
// the build folder's quessel-launch. A stand-in "quessel" first on PATH notes each start
// and its arguments before it runs the real program: one start must get them all, each a
// URI (one entry list), and the launch must print nothing, the trace being discarded.
TEST_F(QuesselTest, FilesOpenedThroughTheDesktopFileAreConvertedQuietlyAsOneEntryList)
{
    if (system("command -v gio >/dev/null") != 0)
        GTEST_SKIP() << "gio is not installed";
    const std::vector<std::string> names = {
        "one.txt", "two folder", "say \"hi\", it's $HOME \\ `x`", "new\nline"};
    std::ofstream(dir_ / names[0]) << "1";
    mkdir((dir_ / names[1]).c_str(), 0755);
    std::ofstream(dir_ / names[2]) << "3";
    std::ofstream(dir_ / names[3]);
    TempDir bin;
    const std::string starts = bin / "starts";
    std::ofstream(bin / "quessel") << "#!/bin/sh\necho start >> '" << starts
                                   << "'\nprintf '%s\\n' \"$@\" >> '" << starts
                                   << "'\nexec '" << kQuessel << "' \"$@\"\n";
    chmod((bin / "quessel").c_str(), 0755);
    options_.path_first = bin.Path() + ":" + QUESSEL_BUILD_DIR;

    std::vector<std::string> argv = {"gio", "launch", QUESSEL_DESKTOP_FILE};
    for (const std::string& name : names)
        argv.push_back(dir_ / name);
    const RunResult run = RunProgram(argv, options_);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.empty()) << run.out.size() << " bytes: " << run.out.substr(0, 80);
    EXPECT_EQ(run.err, "");

    std::istringstream log(Read(starts));
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_EQ(line, "start");
    std::size_t uris = 0;
    while (std::getline(log, line)) {
        EXPECT_EQ(line.rfind("file:///", 0), 0u) << line;
        ++uris;
    }
    EXPECT_EQ(uris, names.size());
    for (const std::string& name : names)
        ExpectConverted(name);
}

TEST_F(QuesselTest, UrisOnTheCommandLineSkipThoseWithoutALocalPath)
{
    const RunResult run = RunQuessel(
        {"file://" + real_ + "/report%2Etxt", "http://example.invalid/x"}, options_);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("refs[0] entry_ref"), std::string::npos);
    EXPECT_EQ(run.out.find("refs[1]"), std::string::npos);
    EXPECT_NE(run.out.find("RefsReceived() on item 0\nGot the icon.\n"), std::string::npos);
    ExpectConverted("report.txt");
}

TEST_F(QuesselTest, AClosedStandardOutputKeepsTheTraceOutOfThePointFile)
{
    options_.close_stdout = true;
    const RunResult run = RunQuessel({"report.txt"}, options_);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    ExpectConverted("report.txt");
}

TEST_F(QuesselTest, ABrokenStandardOutputStopsNoConversion)
{
    const std::vector<std::string> names = {"a", "b", "c"};
    for (const std::string& name : names)
        std::ofstream(dir_ / name) << name;
    options_.stdout_lines = 1;  // as `quessel a b c | head -n 1`
    const RunResult run = RunQuessel(names, options_);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const std::string& name : names)
        ExpectConverted(name);
}

TEST_F(QuesselTest, BrokenAndOversizedImagesConvertSilently)
{
    const GObjectPtr<GdkPixbuf> photo = Photo(64, 64, 5);
    ASSERT_TRUE(SavePicture(photo.get(), dir_ / "whole.png", "png"));
    ASSERT_TRUE(SavePicture(photo.get(), dir_ / "whole.jpg", "jpeg"));
    for (const std::string name : {"whole.png", "whole.jpg"}) {
        const std::string bytes = Read(dir_ / name);
        std::ofstream(dir_ / ("cut-" + name)) << bytes.substr(0, bytes.size() / 2);
    }
    std::ofstream(dir_ / "garbage.png") << "\x89PNG\r\n\x1a\n" << std::string(300, '\x5a');
    ASSERT_TRUE(WriteBlackPng(dir_ / "huge.png", 20000, 20000));
    const std::vector<std::string> names = {"whole.png", "cut-whole.png", "cut-whole.jpg",
                                            "garbage.png", "huge.png"};
    const RunResult run = RunQuessel(names, options_);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const std::string& name : names)
        ExpectConverted(name);
}

// What the kernel says `pid` waits in, or "" where it hides wait channels.
std::string WaitChannel(pid_t pid)
{
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    std::getline(wchan, where);
    return where == "0" ? "" : where;
}

// Waits until `pid` waits in a kernel function whose name holds `channel`; where wait
// channels are hidden, two seconds are ready enough.
void WaitUntilIn(pid_t pid, const std::string& channel)
{
    for (int waited = 0; waited < 2000; ++waited) {
        if (WaitChannel(pid).find(channel) != std::string::npos)
            return;
        usleep(1000);
    }
}

TEST_F(QuesselTest, IdleUntilAskedToQuit)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        options_.while_running = [signal](pid_t pid) {
            WaitUntilIn(pid, "sigsuspend");
            usleep(50000);  // idle a while
            kill(pid, signal);
        };
        const RunResult run = RunQuessel({}, options_);
        EXPECT_EQ(run.out + run.err, "") << "printed something, signal " << signal;
        EXPECT_EQ(run.status, 0) << "signal " << signal;
    }
}

// In a mount namespace without /proc an unnamed file could never be given its name: the
// files are written under hidden names instead, over an earlier point file and fresh.
TEST_F(QuesselTest, WithoutProcEveryEntryIsConverted)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitized program reads its options and threads from /proc";
#endif
    if (geteuid() != 0 || RunProgram({"unshare", "-m", "true"}).status != 0)
        GTEST_SKIP() << "a mount namespace of its own needs root";
    std::ofstream(dir_ / "notes.txt") << "notes\n";
    PlantTypedFile(dir_ / "report.txt.trelvix", "; an earlier point file\n", 0644);
    const std::string command = "umount -l /proc && test ! -e /proc/self && exec \"$0\" \"$@\"";
    const RunResult run = RunProgram(
        {"unshare", "-m", "sh", "-c", command, kQuessel, "report.txt", "notes.txt"}, options_);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    ExpectConverted("report.txt");
    ExpectConverted("notes.txt");
    EXPECT_EQ(Listing(dir_.Path()), (std::vector<std::string>{"notes.txt", "notes.txt.trelvix",
                                                              "report.txt",
                                                              "report.txt.trelvix"}));
}

// In a folder a team shares, a neighbour's 0666 file at the point file's name does not
// make the user's point file writable by all: it is a fresh file, the user's.
TEST_F(QuesselTest, ANeighboursFileAtTheNameGivesAFreshPointFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's file, and running as another user, need root";
    const uid_t user = 1002, neighbour = 1001;
    const gid_t users_group = 3000, team = 2000;
    const std::string shared = dir_ / "shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0775), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0775), 0);
    ASSERT_EQ(chown(shared.c_str(), 0, team), 0);
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
    std::ofstream(shared + "/report.txt") << "a report\n";
    const std::string point_file = shared + "/report.txt.trelvix";
    PlantTypedFile(point_file, "planted\n", 0666);
    ASSERT_EQ(chown(point_file.c_str(), neighbour, team), 0);
    ASSERT_EQ(chmod(point_file.c_str(), 0666), 0);
    RunOptions as_user = options_;
    as_user.cwd = shared;
    const TempDir scratch;  // the user's home and XDG folders
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
        as_user.environment.push_back(std::string(variable) + "=" + scratch.Path());
    const RunResult run = RunProgram(
        {"setpriv", "--reuid=" + std::to_string(user), "--regid=" + std::to_string(users_group),
         "--groups=" + std::to_string(team), "sh", "-c", "umask 022 && exec \"$0\" report.txt",
         kQuessel},
        as_user);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    struct stat st{};
    ASSERT_EQ(lstat(point_file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user);
    EXPECT_EQ(st.st_gid, users_group);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    const std::string written = Read(point_file);
    EXPECT_EQ(written.substr(0, 37), "; trelvix object, written by quessel\n");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1027);
    EXPECT_EQ(TypeOf(point_file), "text/plain");
}

TEST_F(QuesselTest, ALinkAtThePointFilesNameIsReplacedAndAFifoLeftAlone)
{
    std::ofstream(dir_ / "victim") << "precious\n";
    std::ofstream(dir_ / "linked") << "l";
    std::ofstream(dir_ / "piped") << "p";
    EXPECT_EQ(0, symlink("victim", (dir_ / "linked.trelvix").c_str()));
    mkfifo((dir_ / "piped.trelvix").c_str(), 0644);
    // A program blocked on the FIFO is killed after ten seconds, which fails the test.
    std::atomic<bool> ended = false;
    std::thread watchdog;
    options_.while_running = [&](pid_t pid) {
        watchdog = std::thread([&, pid] {
            for (int waited = 0; waited < 10000 && !ended; ++waited)
                usleep(1000);
            if (!ended)
                kill(pid, SIGKILL);
        });
    };
    const RunResult run = RunQuessel({"piped", "linked", "report.txt"}, options_);
    ended = true;
    watchdog.join();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    struct stat st;
    ASSERT_EQ(lstat((dir_ / "piped.trelvix").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat((dir_ / "linked.trelvix").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    ExpectConverted("linked");
    ExpectConverted("report.txt");
    EXPECT_EQ(Read(dir_ / "victim"), "precious\n");
    EXPECT_EQ(TypeOf(dir_ / "victim"), "");
}

// A second run over the same entries leaves each point file that would not change as it
// is (the same file, not even its times changed) and replaces those that would.
TEST_F(QuesselTest, ARunAgainLeavesUnchangedPointFilesAsTheyAre)
{
    const std::vector<std::string> names = {"same.txt", "edited.txt", "untyped.txt"};
    for (const std::string& name : names)
        std::ofstream(dir_ / name) << "text\n";
    const RunResult first = RunQuessel(names, options_);
    ASSERT_EQ(first.status, 0);
    std::ofstream(dir_ / "edited.txt.trelvix", std::ios::app) << " ";
    removexattr((dir_ / "untyped.txt.trelvix").c_str(), "user.mime_type");
    std::vector<struct stat> before(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(lstat((dir_ / (names[i] + ".trelvix")).c_str(), &before[i]), 0);
    const RunResult run = RunQuessel(names, options_);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(MaskAddresses(run.out), MaskAddresses(first.out));
    for (std::size_t i = 0; i < names.size(); ++i) {
        struct stat after;
        ASSERT_EQ(lstat((dir_ / (names[i] + ".trelvix")).c_str(), &after), 0);
        const auto same_time = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        const bool same = after.st_ino == before[i].st_ino &&
                          same_time(after.st_mtim, before[i].st_mtim) &&
                          same_time(after.st_ctim, before[i].st_ctim);
        EXPECT_EQ(same, i == 0) << names[i];
        ExpectConverted(names[i]);
    }
    EXPECT_EQ(Listing(dir_.Path()).size(), 2 * names.size() + 1);  // and report.txt
}

// The point files (name, bytes and type) in the test folder, and then none.
std::map<std::string, std::string> TakePointFiles(const std::string& folder)
{
    std::map<std::string, std::string> found;
    for (const std::string& name : Listing(folder)) {
        if (name.size() < 8 || name.compare(name.size() - 8, 8, ".trelvix") != 0)
            continue;
        const std::string path = folder + "/" + name;
        found[name] = Read(path) + "\ntype: " + TypeOf(path);
        std::filesystem::remove(path);
    }
    return found;
}

// Thumbnails made ahead on other cores change no byte of the output: a batch of awkward
// entries (pictures of many sizes, cached, stale and failed thumbnails, cut and misleading
// images, links, a FIFO, a folder, an SVG, a missing entry, entries named twice) gives the
// same status, trace, point files and types with no worker thread as with one (mostly
// behind the loop's thread) and with several.
TEST_F(QuesselTest, ThumbnailsMadeAheadChangeNoOutput)
{
    const TempDir home;
    const std::string cache = home / "cache";
    std::vector<std::string> batch;
    const auto picture = [&](const std::string& name, int width, int height, const char* type) {
        const GObjectPtr<GdkPixbuf> photo = Photo(width, height, std::uint32_t(batch.size()));
        ASSERT_TRUE(SavePicture(photo.get(), dir_ / name, type)) << name;
        batch.push_back(name);
    };
    for (int i = 0; i < 12; ++i)
        picture("photo" + std::to_string(i) + ".png", 40 + 37 * i, 30 + 53 * (i % 5), "png");
    picture("shot.jpg", 300, 200, "jpeg");
    picture("cached.png", 300, 200, "png");
    ASSERT_NE(CacheThumbnail(kNormalThumbnails, dir_ / "cached.png",
                             Photo(128, 85, 99).get(), cache), "");
    picture("stale.png", 200, 300, "png");
    ASSERT_NE(CacheThumbnail(kNormalThumbnails, dir_ / "stale.png",
                             Photo(85, 128, 98).get(), cache), "");
    const timespec earlier[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "stale.png").c_str(), earlier, 0), 0);
    picture("failed.png", 64, 64, "png");
    ASSERT_NE(CacheThumbnail(kFailedThumbnails, dir_ / "failed.png", Photo(16, 16, 97).get(), cache),
              "");
    const std::string whole = Read(dir_ / "photo11.png");
    std::ofstream(dir_ / "cut.png") << whole.substr(0, whole.size() / 2);
    std::ofstream(dir_ / "text.png") << "not a picture\n";
    std::ofstream(dir_ / "empty.png");
    std::ofstream(dir_ / "drawing.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
           "<rect width='40' height='20' fill='#08f'/></svg>\n";
    ASSERT_EQ(mkfifo((dir_ / "pipe.png").c_str(), 0644), 0);
    ASSERT_TRUE(std::filesystem::create_directory(dir_ / "folder"));
    ASSERT_EQ(symlink("photo3.png", (dir_ / "link.png").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.png", (dir_ / "broken.png").c_str()), 0);
    const std::string leaf = std::filesystem::path(dir_.Path()).filename().string();
    for (const char* name : {"cut.png", "text.png", "empty.png", "drawing.svg", "pipe.png",
                             "folder", "link.png", "broken.png", "missing.png", "report.txt",
                             "photo1.png", "./photo2.png"})
        batch.push_back(name);
    batch.push_back("../" + leaf + "/photo4.png");
    options_.time_limit = std::chrono::seconds(60);
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        options_.environment.push_back(std::string(variable) + "=" + home.Path());
    options_.environment.push_back("XDG_CACHE_HOME=" + cache);

    options_.environment.push_back("QUESSEL_THUMBNAIL_THREADS=0");
    const RunResult plain = RunQuessel(batch, options_);
    const std::map<std::string, std::string> plain_files = TakePointFiles(dir_.Path());
    for (const char* converted : {"photo0.png.trelvix", "cached.png.trelvix", "link.png.trelvix"})
        EXPECT_EQ(plain_files.count(converted), 1u) << converted;
    for (const char* threads : {"1", "4"}) {
        options_.environment.back() = std::string("QUESSEL_THUMBNAIL_THREADS=") + threads;
        const RunResult ahead = RunQuessel(batch, options_);
        EXPECT_EQ(ahead.status, plain.status) << threads;
        EXPECT_EQ(ahead.err, plain.err) << threads;
        // Not EXPECT_EQ: the diff of two traces of 50,000 lines would take minutes.
        EXPECT_TRUE(MaskAddresses(ahead.out) == MaskAddresses(plain.out)) << threads;
        EXPECT_TRUE(TakePointFiles(dir_.Path()) == plain_files) << threads;
    }
}

// Each point file is replaced whole or not at all: a kill at any moment of a batch leaves
// every one complete or as it was, and nothing else.
TEST_F(QuesselTest, KilledMidBatchEachPointFileIsWholeOrAsItWas)
{
    constexpr int kEntries = 300;
    const std::string earlier = "; an earlier point file\n";
    std::vector<std::string> names;
    for (int i = 0; i < kEntries; ++i) {
        names.push_back("entry" + std::to_string(i) + ".txt");
        std::ofstream(dir_ / names.back()) << i << "\n";
    }
    const std::string converted = Expected(dir_ / names[0]).file;  // one icon for all
    // Killed a while after the point file a third of the way in has changed.
    const std::string watched = dir_ / (names[kEntries / 3] + ".trelvix");
    for (const int delay_us : {0, 150, 300}) {
        for (const std::string& name : names)
            PlantTypedFile(dir_ / (name + ".trelvix"), earlier, 0644);
        const std::vector<std::string> before = Listing(dir_.Path());
        struct stat first;
        ASSERT_EQ(lstat(watched.c_str(), &first), 0);
        std::thread killer;
        options_.while_running = [&](pid_t pid) {
            killer = std::thread([&, pid] {
                struct stat now = first;
                for (int waited = 0; waited < 200000 && now.st_ino == first.st_ino &&
                                     now.st_size == first.st_size;
                     ++waited) {
                    usleep(100);
                    lstat(watched.c_str(), &now);
                }
                usleep(delay_us);
                kill(pid, SIGKILL);
            });
        };
        const RunResult run = RunQuessel(names, options_);
        killer.join();
        EXPECT_EQ(run.status, -1) << "the batch ended before it could be killed";
        EXPECT_EQ(run.err, "");

        int replaced = 0;
        for (const std::string& name : names) {
            const std::string point_file = dir_ / (name + ".trelvix");
            const std::string text = Read(point_file);
            EXPECT_TRUE(text == earlier || text == converted) << name << " is neither";
            EXPECT_EQ(TypeOf(point_file), "text/plain") << name;
            replaced += text == converted;
        }
        EXPECT_GT(replaced, kEntries / 3);
        EXPECT_LT(replaced, kEntries);
        // The kill may fall while a replacing file has a hidden name, from its link to its
        // rename (some 30 us of each entry here), when it is already whole and typed.
        std::vector<std::string> after = Listing(dir_.Path());
        const auto hidden = std::find_if(after.begin(), after.end(),
                                         [](const std::string& name) { return name[0] == '.'; });
        if (hidden != after.end()) {
            EXPECT_EQ(Read(dir_ / *hidden), converted) << *hidden;
            EXPECT_EQ(TypeOf(dir_ / *hidden), "text/plain") << *hidden;
            std::filesystem::remove(dir_ / *hidden);
            after.erase(hidden);
        }
        EXPECT_EQ(after, before) << "killed " << delay_us << " us after the watched file";
    }
}

// Sends a signal once `ready` holds, and remembers when; kills the program should it not
// have ended some seconds later, so that a test of a hang fails rather than hangs.
class SignalWhen {
public:
    using Clock = std::chrono::steady_clock;

    SignalWhen(int signal, std::function<bool(pid_t)> ready)
        : signal_(signal), ready_(std::move(ready))
    {
    }

    bool operator()(pid_t pid)
    {
        if (!sent_ && ready_(pid)) {
            kill(pid, signal_);
            sent_ = true;
            sent_at_ = Clock::now();
        }
        if (sent_ && Clock::now() - sent_at_ > std::chrono::seconds(10)) {
            kill(pid, SIGKILL);
            return false;
        }
        return true;
    }

    // From the signal to now, in seconds.
    double Since() const { return std::chrono::duration<double>(Clock::now() - sent_at_).count(); }
    bool Sent() const { return sent_; }

private:
    int signal_;
    std::function<bool(pid_t)> ready_;
    bool sent_ = false;
    Clock::time_point sent_at_;
};

// A long batch of text files, e000 to eNNN.
class BatchTest : public QuesselTest {
protected:
    static constexpr int kEntries = 400;

    BatchTest()
    {
        for (int i = 0; i < kEntries; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "e%03d", i);
            names_.push_back(name);
            std::ofstream(dir_ / name) << name;
        }
    }

    // How many point files there are; expects each complete and typed, and the converted
    // entries to be the first ones.
    int ExpectWholePointFiles()
    {
        int converted = 0;
        while (converted < kEntries && Exists(dir_ / (names_[converted] + ".trelvix")))
            ExpectConverted(names_[converted++]);
        for (int i = converted; i < kEntries; ++i)
            EXPECT_FALSE(Exists(dir_ / (names_[i] + ".trelvix"))) << names_[i];
        return converted;
    }

    // The folder holding the entries and nothing else, for another batch.
    void ResetFolder()
    {
        std::filesystem::remove_all(dir_.Path());
        std::filesystem::create_directory(dir_.Path());
        for (const std::string& name : names_)
            std::ofstream(dir_ / name) << name;
    }

    std::vector<std::string> names_;
};

TEST_F(BatchTest, AQuitSignalStopsTheBatchAfterTheEntryInProgress)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ResetFolder();
        // Once a few entries are done, with the trace read as fast as it comes.
        SignalWhen quit(signal, [this](pid_t) { return Exists(dir_ / "e003.trelvix"); });
        options_.each_tick = std::ref(quit);
        const RunResult run = RunQuessel(names_, options_);
        const double seconds = quit.Since();
        EXPECT_EQ(run.status, 0) << "signal " << signal;
        EXPECT_EQ(run.err, "") << "signal " << signal;
        EXPECT_TRUE(quit.Sent()) << "signal " << signal;
        EXPECT_LT(seconds, 5) << "signal " << signal;
        const int converted = ExpectWholePointFiles();
        ASSERT_GE(converted, 4) << "signal " << signal;
        ASSERT_LT(converted, kEntries) << "signal " << signal;
        // No entry was begun after the last one converted.
        EXPECT_NE(run.out.find("ArgvReceived() on " + names_[converted - 1] + "\n"),
                  std::string::npos) << "signal " << signal;
        EXPECT_EQ(run.out.find("ArgvReceived() on " + names_[converted]), std::string::npos)
            << "signal " << signal;
    }
}

TEST_F(BatchTest, AQuitSignalEndsABatchBlockedOnAReaderThatStoppedReading)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer holds a signal back from a thread blocked in a "
                    "write the C library makes itself";
#endif
    options_.unread_stdout = true;  // as `quessel ... | (sleep 100)`
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SignalWhen quit(signal, [](pid_t pid) {
            WaitUntilIn(pid, "pipe_write");
            return true;
        });
        options_.each_tick = std::ref(quit);
        const RunResult run = RunQuessel(names_, options_);
        const double seconds = quit.Since();
        EXPECT_EQ(run.status, 0) << "signal " << signal;
        EXPECT_EQ(run.err, "") << "signal " << signal;
        EXPECT_LT(seconds, 5) << "signal " << signal;
        const int converted = ExpectWholePointFiles();
        EXPECT_LT(converted, kEntries) << "signal " << signal;
    }
}

TEST_F(BatchTest, AQuitSignalIgnoredFromTheStartStopsNothing)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ResetFolder();
        options_.ignored_signals = {signal};  // as `nohup quessel ...` or `quessel ... &`
        SignalWhen quit(signal, [this](pid_t) { return Exists(dir_ / "e003.trelvix"); });
        options_.each_tick = std::ref(quit);
        const RunResult run = RunQuessel(names_, options_);
        EXPECT_TRUE(quit.Sent()) << "signal " << signal;
        EXPECT_EQ(run.status, 0) << "signal " << signal;
        EXPECT_EQ(run.err, "") << "signal " << signal;
        EXPECT_EQ(ExpectWholePointFiles(), kEntries) << "signal " << signal;
    }
}

TEST_F(QuesselTest, AFileSizeLimitFailsTheWritesPastItAndStopsNothing)
{
    const std::vector<std::string> names = {"a", "b", "c"};
    const std::string earlier = "; an earlier point file\n";
    const std::size_t point_file_size = Expected(dir_ / "report.txt").file.size();
    const struct {
        const char* what;
        rlim_t limit;
        bool trace_to_file;
        bool converted;
    } cases[] = {
        {"the trace into a file reaches the limit", point_file_size + 1000, true, true},
        {"each point file would pass the limit", point_file_size / 2, false, false},
    };
    for (const auto& c : cases) {
        for (const std::string& name : names) {
            std::ofstream(dir_ / name) << name;
            std::ofstream(dir_ / (name + ".trelvix")) << earlier;
        }
        options_.file_size_limit = c.limit;
        options_.stdout_file = c.trace_to_file ? dir_ / "trace" : "";
        const RunResult run = RunQuessel(names, options_);
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        if (c.trace_to_file)
            EXPECT_EQ(std::filesystem::file_size(dir_ / "trace"), c.limit) << c.what;
        else
            EXPECT_NE(run.out.find("ArgvReceived() on c\n"), std::string::npos) << c.what;
        for (const std::string& name : names) {
            const std::string point_file = dir_ / (name + ".trelvix");
            if (c.converted) {
                ExpectConverted(name);
            } else if (Exists(point_file)) {  // the earlier file, or none, but never a short one
                EXPECT_EQ(Read(point_file), earlier) << c.what << ", " << name;
            }
        }
    }
}

// GIO's query of an entry makes stats of its own, outside the program's file-system seam:
// made to fail there by a seccomp filter, each fails the conversion like a failed read of
// the program's own, the earlier point file staying as it was.
TEST_F(QuesselTest, AFailedStatInGiosQueryKeepsTheEarlierPointFile)
{
    constexpr int kNoFilter = 77;
    const std::string point_file = dir_ / "report.txt.trelvix";
    const std::string earlier = "; an earlier point file\n";
    for (const int error : {EIO, EACCES, ENOMEM, EOVERFLOW}) {
        PlantTypedFile(point_file, earlier, 0644);
        const std::vector<std::string> before = Listing(dir_.Path());
        const RunResult run =
            RunProgram({STATX_FAILS, std::to_string(error), kQuessel, "report.txt"}, options_);
        if (run.status == kNoFilter)
            GTEST_SKIP() << "this kernel takes no seccomp filter";
        EXPECT_EQ(run.status, 0) << error;
        EXPECT_EQ(run.out, "ArgvReceived() on report.txt\n") << error;
        EXPECT_EQ(Read(point_file), earlier) << error;
        EXPECT_EQ(TypeOf(point_file), "text/plain") << error;
        EXPECT_EQ(Listing(dir_.Path()), before) << error;
    }
}

// Under a memory limit where a batch without thumbnail workers completes, a batch with
// them (as many as the program starts) completes with the same bytes: the workers are
// held to what the limit leaves room for. Without that, glibc's arena for each worker
// and their pictures decoded side by side ran out of a 150,000 KiB address space.
TEST_F(QuesselTest, UnderAMemoryLimitABatchWithWorkersCompletesAsOneWithout)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory is far over the limit";
#endif
    std::vector<std::string> batch;
    for (int i = 0; i < 60; ++i) {
        batch.push_back("photo" + std::to_string(i) + (i % 2 ? ".jpg" : ".png"));
        const GObjectPtr<GdkPixbuf> photo = Photo(300 + 47 * i, 200 + 31 * i, std::uint32_t(i));
        ASSERT_TRUE(SavePicture(photo.get(), dir_ / batch.back(), i % 2 ? "jpeg" : "png"));
    }
    const TempDir home;
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        options_.environment.push_back(std::string(variable) + "=" + home.Path());
    options_.time_limit = std::chrono::seconds(60);
    RunOptions plain = options_;
    plain.environment.push_back("QUESSEL_THUMBNAIL_THREADS=0");
    const RunResult without = RunQuessel(batch, plain);
    ASSERT_EQ(without.status, 0);
    const std::map<std::string, std::string> expected = TakePointFiles(dir_.Path());
    const struct {
        const char* what;
        rlim_t address_space, data;
    } limits[] = {
        {"ulimit -v 150000", 150000 * 1024, RLIM_INFINITY},
        {"ulimit -d 150000", RLIM_INFINITY, 150000 * 1024},
    };
    for (const auto& limit : limits) {
        for (RunOptions* options : {&plain, &options_}) {
            options->address_space_limit = limit.address_space;
            options->data_limit = limit.data;
            const RunResult run = RunQuessel(batch, *options);
            const bool workers = options == &options_;
            EXPECT_EQ(run.status, 0) << limit.what << (workers ? ", with workers" : "");
            EXPECT_TRUE(TakePointFiles(dir_.Path()) == expected) << limit.what << (workers ? ", with workers" : "");
        }
    }
}

// The SVG drawing helpers `pid` has started and that still run.
std::vector<pid_t> SvgHelpersOf(pid_t pid)
{
    std::vector<pid_t> helpers;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(proc + "/task", error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child; children >> child;) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string name;
            if (std::getline(comm, name) && name.starts_with("quessel-draw"))
                helpers.push_back(child);
        }
    }
    return helpers;
}

// A batch with an SVG whose drawing never ends in its time, its thumbnail drawn by the
// helper, in a scratch home.
class SvgHelperTest : public QuesselTest {
protected:
    SvgHelperTest()
    {
        std::ofstream(dir_ / "bomb.svg") << SvgBomb();
        for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            options_.environment.push_back(std::string(variable) + "=" + home_.Path());
        options_.environment.push_back("XDG_CACHE_HOME=" + home_ / "cache");
        options_.time_limit = std::chrono::seconds(60);
        PlantTypedFile(point_file_, earlier_, 0644);
    }

    TempDir home_;
    const std::string point_file_ = dir_ / "bomb.svg.trelvix";
    const std::string earlier_ = "; an earlier point file\n";
};

// Only the helper's own time, run out, gives the icon of an image drawn too long; a
// helper killed from outside mid-drawing fails the conversion, and the earlier point file
// stays.
TEST_F(SvgHelperTest, AHelperKilledFromOutsideKeepsTheEarlierPointFile)
{
    for (const bool killed_from_outside : {false, true}) {
        PlantTypedFile(point_file_, earlier_, 0644);
        bool killed = false;
        options_.each_tick = [&](pid_t pid) {
            for (const pid_t helper : SvgHelpersOf(pid))
                killed = kill(helper, SIGKILL) == 0;
            return !killed && killed_from_outside;
        };
        const RunResult run = RunQuessel({"bomb.svg"}, options_);
        EXPECT_EQ(killed, killed_from_outside);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        if (killed_from_outside) {
            EXPECT_EQ(run.out, "ArgvReceived() on bomb.svg\n");
            EXPECT_EQ(Read(point_file_), earlier_);
        } else {
            EXPECT_NE(run.out.find("Got the icon."), std::string::npos) << "the image's type icon";
            EXPECT_NE(Read(point_file_), earlier_);
        }
    }
}

// A helper ends with the quessel that started it, killed mid-drawing: this test, taking
// the orphan as a subreaper, sees it killed (SIGKILL) rather than run on until its own
// processor time limit (SIGXCPU) ends it.
TEST_F(SvgHelperTest, AHelperEndsWithAKilledQuessel)
{
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    pid_t helper = -1;
    int ticks_drawing = 0;
    options_.each_tick = [&](pid_t pid) {
        const std::vector<pid_t> helpers = SvgHelpersOf(pid);
        if (helpers.empty())
            return true;
        helper = helpers.front();
        // Past its start (a helper whose parent is gone by then ends at once, by design).
        if (++ticks_drawing < 30)
            return true;
        kill(pid, SIGKILL);
        return false;
    };
    const RunResult run = RunQuessel({"bomb.svg"}, options_);
    ASSERT_GT(helper, 0);
    int status = 0;
    ASSERT_EQ(waitpid(helper, &status, 0), helper);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_EQ(run.status, -1);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(Read(point_file_), earlier_);
}

TEST_F(QuesselTest, GLibPrintsNothingOnStandardError)
{
    // GIO loads every module in these folders and prints why one fails to load.
    const std::string modules = dir_ / "modules";
    std::filesystem::create_directory(modules);
    std::ofstream(modules + "/libbroken.so") << "not a library";
    options_.environment = {"GIO_EXTRA_MODULES=" + modules};
    const RunResult run = RunQuessel({"report.txt"}, options_);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    ExpectConverted("report.txt");
}

// The diagnostic, asked for through the environment, tells one line on standard error for
// each entry passed over, with the reason in words whatever the locale; not asked for (or
// asked with "0" or nothing), standard error stays empty. The trace and the exit status
// are the same either way.
TEST_F(QuesselTest, TheDiagnosticTellsWhyEachEntryWasPassedOver)
{
    const std::string too_long(250, 'n');
    std::ofstream(dir_ / too_long) << "x";
    std::ofstream(dir_ / "piped") << "p";
    ASSERT_EQ(mkfifo((dir_ / "piped.trelvix").c_str(), 0644), 0);
    const std::string folder = dir_ / "read-only";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    Mount read_only("tmpfs", folder);
    // A point file written where no types are kept is no entry passed over.
    const std::string untyped = dir_ / "untyped";
    ASSERT_EQ(mkdir(untyped.c_str(), 0755), 0);
    Mount ramfs("ramfs", untyped);
    std::ofstream(untyped + "/kept") << "k";
    // Without the mounts (not root) the folder stays empty: its entry is missing instead.
    std::string read_only_line =
        "quessel: read-only/kept: passed over: No such file or directory\n";
    if (read_only.Mounted()) {
        std::ofstream(folder + "/kept") << "k";
        ASSERT_TRUE(read_only.MakeReadOnly());
        read_only_line = "quessel: read-only/kept: passed over: Read-only file system\n";
    }
    const std::vector<std::string> args = {"report.txt", "gone",  "missing/x",      "new\nline\\",
                                           too_long,     "piped", "read-only/kept", "untyped/kept"};
    const std::string told =
        "quessel: gone: passed over: No such file or directory\n"
        "quessel: missing/x: passed over: No such file or directory\n"
        "quessel: new\\x0aline\\\\: passed over: No such file or directory\n"
        "quessel: " + too_long + ": passed over: File name too long\n"
        "quessel: piped: passed over: File exists\n" + read_only_line;
    const struct {
        const char* setting;  // null: not set
        std::string err;
    } cases[] = {
        {nullptr, ""},
        {"QUESSEL_DIAGNOSE=", ""},
        {"QUESSEL_DIAGNOSE=0", ""},
        {"QUESSEL_DIAGNOSE=1", told},
        {"QUESSEL_DIAGNOSE=yes", told},
    };
    std::string trace;
    for (const auto& c : cases) {
        options_.environment.clear();
        if (c.setting != nullptr)
            options_.environment.push_back(c.setting);
        const char* what = c.setting != nullptr ? c.setting : "not set";
        const RunResult run = RunQuessel(args, options_);
        EXPECT_EQ(run.status, 0) << what;
        EXPECT_EQ(run.err, c.err) << what;
        if (trace.empty())
            trace = MaskAddresses(run.out);
        EXPECT_EQ(MaskAddresses(run.out), trace) << what;
        ExpectConverted("report.txt");
        EXPECT_TRUE(Exists(untyped + "/kept.trelvix")) << what;
    }
    if (!read_only.Mounted() || !ramfs.Mounted())
        GTEST_SKIP() << "a read-only folder and one without types need mounts (root only)";
}

// Entries given as URIs are told by their paths; a URI without a local path by itself.
TEST_F(QuesselTest, TheDiagnosticTellsEntriesOfAnEntryList)
{
    options_.environment = {"QUESSEL_DIAGNOSE=1"};
    const RunResult run = RunQuessel(
        {"file://" + real_ + "/report.txt", "file://" + real_ + "/gone", "http://example.invalid/x"},
        options_);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "quessel: http://example.invalid/x: passed over: no local path\n"
                       "quessel: " + real_ + "/gone: passed over: No such file or directory\n");
    ExpectConverted("report.txt");
}

// With the diagnostic, GLib's messages (dropped otherwise) are told too, one line each.
TEST_F(QuesselTest, TheDiagnosticTellsGLibsMessages)
{
    const std::string modules = dir_ / "modules";
    std::filesystem::create_directory(modules);
    std::ofstream(modules + "/libbroken.so") << "not a library";
    options_.environment = {"GIO_EXTRA_MODULES=" + modules, "QUESSEL_DIAGNOSE=1"};
    const RunResult run = RunQuessel({"report.txt"}, options_);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::regex_search(
        run.err, std::regex("^quessel: GLib: [^\n]*" + modules + "/libbroken.so[^\n]*\n")))
        << run.err;
    ExpectConverted("report.txt");
}

}  // namespace
