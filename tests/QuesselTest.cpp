// End-to-end tests of the quessel program: every run goes through RunQuessel.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "support/ExpectedConversion.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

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

TEST_F(QuesselTest, FilesOpenedThroughTheDesktopFileComeAsOneEntryList)
{
    if (system("command -v gio >/dev/null") != 0)
        GTEST_SKIP() << "gio is not installed";
    const std::vector<std::string> names = {"one.txt", "two folder", "three"};
    std::ofstream(dir_ / names[0]) << "1";
    mkdir((dir_ / names[1]).c_str(), 0755);
    std::ofstream(dir_ / names[2]);
    options_.path_first = std::filesystem::path(kQuessel).parent_path();
    std::vector<std::string> argv = {"gio", "launch", QUESSEL_DESKTOP_FILE};
    for (const std::string& name : names)
        argv.push_back(dir_ / name);
    const RunResult run = RunProgram(argv, options_);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    struct stat st;
    ASSERT_EQ(stat(real_.c_str(), &st), 0);
    std::string expected = "RefsReceived():\nBMessage '_REF' (0x5f524546) {\n";
    for (std::size_t i = 0; i < names.size(); ++i)
        expected += "    refs[" + std::to_string(i) + "] entry_ref: device " +
                    std::to_string(st.st_dev) + ", directory " + std::to_string(st.st_ino) +
                    ", name \"" + names[i] + "\", path \"" + real_ + "\"\n";
    expected += "}\n";
    for (std::size_t i = 0; i < names.size(); ++i)
        expected += "RefsReceived() on item " + std::to_string(i) + "\n" +
                    ConversionTrace(real_ + "/" + names[i] + ".trelvix", dir_ / names[i]);
    EXPECT_EQ(MaskAddresses(run.out), expected);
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

// True once `pid` waits in its loop for a signal to quit on.
bool WaitsForQuitSignals(pid_t pid)
{
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    std::getline(wchan, where);
    return where.find("sigtimedwait") != std::string::npos;
}

TEST_F(QuesselTest, IdleUntilAskedToQuit)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        options_.while_running = [signal](pid_t pid) {
            // Where the kernel hides wait channels, two seconds are ready enough.
            for (int waited = 0; waited < 2000 && !WaitsForQuitSignals(pid); ++waited)
                usleep(1000);
            usleep(50000);  // idle a while
            kill(pid, signal);
        };
        const RunResult run = RunQuessel({}, options_);
        EXPECT_EQ(run.out + run.err, "") << "printed something, signal " << signal;
        EXPECT_EQ(run.status, 0) << "signal " << signal;
    }
}

}  // namespace
