// End-to-end tests of quessel-thumbnailer and quessel-ply: every run goes through RunProgram.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "point/PlyWriter.h"
#include "point/PointView.h"
#include "support/Files.h"
#include "support/Mount.h"
#include "support/PointFileSample.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

const std::string kThumbnailer = QUESSEL_THUMBNAILER;
const std::string kPly = QUESSEL_PLY;

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary that is destroyed at the end of this statement, so the bytes are
    // flushed and the file closed before the function returns and a program reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sorted, because a directory is read in no particular order and the tests compare whole lists.
// Hidden names are included, so a leftover temporary file shows up.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file: URI for an absolute path, every byte but unreserved ones and '/' escaped.
std::string FileUri(const std::string& path)
{
    std::string uri = "file://";
    // The bytes are taken as unsigned: a negative char is not a valid argument to isalnum, and
    // would print as more than two hex digits. In UTF-8 "ü" becomes "%C3%BC", and a space becomes
    // "%20".
    for (const unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr) {
            uri += char(c);
        } else {
            // Exactly enough for '%', two digits and the closing NUL.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

// The build installed under `prefix` for the holder's life, as one component (which
// leaves the build's own install manifest to the user), and uninstalled again, so that no
// record of it stays in the build folder.
struct ScratchInstall {
    std::string prefix;
    explicit ScratchInstall(std::string under) : prefix(std::move(under))
    {
        const RunResult run = RunProgram(
            {"cmake", "--install", QUESSEL_BUILD_DIR, "--component", "Unspecified", "--prefix", prefix});
        EXPECT_EQ(run.status, 0) << run.err;
    }
    ~ScratchInstall()
    {
        RunOptions options;
        options.environment = {"QUESSEL_PREFIX=" + prefix};
        const RunResult run = RunProgram({"cmake", "--build", QUESSEL_BUILD_DIR, "--target", "uninstall"}, options);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
    }
};

// The thumbnailer entry as `cmake --install` put it under `prefix`, and PATH as a file
// manager would need it to find the program there.
struct InstalledEntry {
    std::string exec;
    RunOptions options;
};

InstalledEntry InstalledThumbnailer(const std::string& prefix)
{
    InstalledEntry installed;
    std::ifstream entry(prefix + "/share/thumbnailers/quessel.thumbnailer");
    std::string line, try_exec;
    while (std::getline(entry, line)) {
        if (line.starts_with("Exec="))
            installed.exec = line.substr(5);
        if (line.starts_with("TryExec="))
            try_exec = line.substr(8);
    }
    installed.options.path_first = prefix + "/bin";
    EXPECT_EQ(access((installed.options.path_first + "/" + try_exec).c_str(), X_OK), 0) << try_exec;
    return installed;
}

// The Exec line split into words, %s, %u and %o replaced, as a file manager runs it.
std::vector<std::string> Expand(const std::string& exec, const std::string& size,
                                const std::string& uri, const std::string& output)
{
    // The line is split before the placeholders are replaced, so an output path with a space in it
    // stays one argument. A placeholder is replaced only where it is a whole word, and quotes have
    // no special meaning.
    std::istringstream words(exec);
    std::vector<std::string> argv;
    for (std::string word; words >> word;)
        argv.push_back(word == "%s" ? size : word == "%u" ? uri : word == "%o" ? output : word);
    return argv;
}

struct Picture {
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> rgba;
};

// A file that cannot be loaded gives a picture with width 0, and one without an alpha channel
// gives its size but no pixels. Callers therefore check size and channels before they index rgba.
Picture LoadPng(const std::string& path)
{
    Picture picture;
    const std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> pixbuf(
        gdk_pixbuf_new_from_file(path.c_str(), nullptr), g_object_unref);
    if (!pixbuf)
        return picture;
    picture.width = gdk_pixbuf_get_width(pixbuf.get());
    picture.height = gdk_pixbuf_get_height(pixbuf.get());
    picture.channels = gdk_pixbuf_get_n_channels(pixbuf.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    // Rows in the pixbuf may be padded, so each starts at y * stride but only width * 4 bytes are
    // copied. The result is packed: pixel (x, y) starts at (y * width + x) * 4.
    for (int y = 0; y < picture.height && picture.channels == 4; ++y)
        picture.rgba.insert(picture.rgba.end(), pixels + y * stride,
                            pixels + y * stride + picture.width * 4);
    return picture;
}

// Which pixels the visible points' squares cover, as the view places them.
std::vector<bool> CoveredPixels(const PointCloud& points, int size)
{
    // The squares come from PointView itself, so this checks how the program fills and saves the
    // picture, not whether the placing is right. Overlaps do not matter here, as a pixel is only
    // marked as covered.
    const PointView view(size);
    std::vector<bool> covered(std::size_t(size) * size);
    for (const Point& point : points) {
        const PixelSquare square = view.SquareOf(point);
        // A point with z of 0 or less is invisible and covers nothing. Squares may reach past the
        // picture's edge, so each pixel is checked before it is marked.
        for (int y = square.top; point.z > 0 && y < square.top + square.side; ++y)
            for (int x = square.left; x < square.left + square.side; ++x)
                if (x >= 0 && y >= 0 && x < size && y < size)
                    covered[std::size_t(y) * size + x] = true;
    }
    return covered;
}

class PointToolsTest : public testing::Test {
protected:
    PointToolsTest()
    {
        WriteFile(input_, SamplePointFile(LIcon()));
        // ReadPointFile gives a false value on success. The points are read back from the file, so
        // the expected values start from the same input as the programs under test.
        EXPECT_FALSE(ReadPointFile(Read(input_), points_));
    }

    TempDir dir_;
    // The space and the non-ASCII letter make each test depend on correct URI escaping and on the
    // name being passed as one argument. dir_ must be declared first, since the name is built from
    // it.
    const std::string input_ = dir_ / "my points ü.trelvix";
    PointCloud points_;
};

TEST_F(PointToolsTest, ThumbnailerRunAsAFileManagerRunsIt)
{
    const TempDir prefix;
    const ScratchInstall install(prefix.Path());
    const InstalledEntry entry = InstalledThumbnailer(prefix.Path());
    for (const int size : {128, 256}) {
        const std::string output = dir_ / ("thumbnail-" + std::to_string(size) + ".png");
        const RunResult run = RunProgram(
            Expand(entry.exec, std::to_string(size), FileUri(input_), output), entry.options);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out + run.err, "");
        const Picture picture = LoadPng(output);
        ASSERT_EQ(picture.width, size);
        ASSERT_EQ(picture.height, size);
        ASSERT_EQ(picture.channels, 4);
        // Opaque exactly where the icon's points are, transparent elsewhere.
        const std::vector<bool> covered = CoveredPixels(points_, size);
        int opaque = 0, wrong = 0;
        for (std::size_t i = 0; i < covered.size(); ++i) {
            const std::uint8_t alpha = picture.rgba[i * 4 + 3];
            opaque += alpha == 255;
            wrong += covered[i] ? alpha != 255 : alpha != 0;
        }
        EXPECT_EQ(wrong, 0) << size;
        EXPECT_GT(opaque, size * size / 20) << size;
    }
}

// The whole picture, pixel for pixel, against one drawn apart from the program's view code
// (tests/data/make_view_reference.py) and checked by eye: an upright L seen from the
// right, the bar in front of the back plane.
TEST_F(PointToolsTest, ThumbnailIsTheReferencePicture)
{
    const std::string output = dir_ / "t.png";
    ASSERT_EQ(RunProgram({kThumbnailer, "-s", "64", input_, output}).status, 0);
    const Picture picture = LoadPng(output);
    const Picture reference = LoadPng(QUESSEL_TEST_DATA "/l-icon-view-64.png");
    ASSERT_EQ(reference.width, 64);
    ASSERT_EQ(reference.channels, 4);
    ASSERT_EQ(picture.width, reference.width);
    ASSERT_EQ(picture.height, reference.height);
    ASSERT_EQ(picture.channels, reference.channels);
    int differing = 0;
    for (std::size_t i = 0; i < reference.rgba.size(); i += 4)
        differing += !std::equal(&reference.rgba[i], &reference.rgba[i] + 4, &picture.rgba[i]);
    EXPECT_EQ(differing, 0) << "pixels that differ from the reference";
}

TEST_F(PointToolsTest, ThumbnailColoursAreThePoints)
{
    const std::string output = dir_ / "t.png";
    ASSERT_EQ(RunProgram({kThumbnailer, "-s", "256", input_, output}).status, 0);
    const Picture picture = LoadPng(output);
    ASSERT_EQ(picture.width, 256);
    const PointView view(256);
    // The L's corner pixel of each colour, at the middle of its square, is nearer than
    // anything that could cover it: the top of the bar and the right end of the foot.
    for (const int index : {3 * 32 + 6, 28 * 32 + 26}) {
        // Project gives the middle of the point's square as fractions of pixels, so both
        // coordinates are rounded to the nearest pixel before the index is formed.
        const ViewPoint at = view.Project(points_[std::size_t(index)]);
        const std::uint8_t* pixel =
            &picture.rgba[(std::size_t(std::lround(at.y)) * 256 + std::size_t(std::lround(at.x))) * 4];
        const rgb_color expected = SamplePalette()[LIcon()[std::size_t(index)]];
        EXPECT_EQ(pixel[0], expected.red) << index;
        EXPECT_EQ(pixel[1], expected.green) << index;
        EXPECT_EQ(pixel[2], expected.blue) << index;
    }
}

TEST_F(PointToolsTest, PlyBesideTheInputOrWhereAsked)
{
    const std::string expected = PlyText(points_);
    RunResult run = RunProgram({kPly, input_});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(Read(input_ + ".ply"), expected);

    // Removed so that the file read after the next run must come from that run.
    std::filesystem::remove(input_ + ".ply");
    // The URI stands for the same file, and the result goes beside that file under its plain name,
    // not under one made from the escaped text.
    run = RunProgram({kPly, FileUri(input_)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read(input_ + ".ply"), expected);

    // A name with a colon is a path, not a URI.
    std::filesystem::remove(input_ + ".ply");
    // The program is started in the folder and given the bare name, because with a folder in front
    // the colon would no longer look like the end of a URI scheme.
    std::filesystem::rename(input_, dir_ / "points:1");
    RunOptions in_folder;
    in_folder.cwd = dir_.Path();
    run = RunProgram({kPly, "points:1"}, in_folder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read(dir_ / "points:1.ply"), expected);
    // Both names are put back, as the listing at the end expects the input and its export under
    // their first names.
    std::filesystem::rename(dir_ / "points:1", input_);
    std::filesystem::rename(dir_ / "points:1.ply", input_ + ".ply");

    WriteFile(dir_ / "old.ply", "an older export\n");
    run = RunProgram({kPly, input_, dir_ / "old.ply"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read(dir_ / "old.ply"), expected);
    // The whole folder is compared, so that a temporary file from any of the runs above would be
    // noticed.
    EXPECT_EQ(Listing(dir_.Path()),
              (std::vector<std::string>{"my points ü.trelvix", "my points ü.trelvix.ply", "old.ply"}));
}

struct BadInput {
    const char* what;
    std::function<std::string(const TempDir&)> make;  // makes the input, returns its argument
    std::string message;                              // what follows "PROGRAM: ARGUMENT: "
};

std::string Made(const TempDir& dir, const std::string& bytes)
{
    WriteFile(dir / "in.trelvix", bytes);
    return dir / "in.trelvix";
}

// The file up to the middle of point line `index` (from 0), which is line index + 4.
std::string InPointLine(const std::string& file, std::size_t index)
{
    // A point line is 56 bytes: "#P", six numbers of 8 characters, five spaces and a newline.
    // Twenty bytes in are "#P", two numbers and the space after each, 2 + 9 + 9, so the cut falls
    // just before the third number.
    return file.substr(0, file.find("#P") + 56 * index + 20);
}

std::string WithLastPoint(const std::string& line)
{
    std::string file = SamplePointFile(LIcon());
    file.erase(file.rfind("#P"));
    return file + line + "\n";
}

// `file` followed by line feeds up to `size` bytes.
std::string PaddedTo(const std::string& file, std::size_t size)
{
    return file + std::string(size - file.size(), '\n');
}

const std::vector<BadInput>& BadInputs()
{
    static const std::vector<BadInput> cases = {
        {"empty", [](const TempDir& d) { return Made(d, ""); }, "empty file"},
        {"truncated",
         [](const TempDir& d) { return Made(d, InPointLine(SamplePointFile(LIcon()), 100)); },
         "line 104: not \"#P\" and six numbers from 0.000000 to 1.000000, one space apart"},
        {"a line too long",
         [](const TempDir& d) { return Made(d, WithLastPoint(std::string(5000, '#'))); },
         "line 1027: longer than 512 bytes"},
        {"a value out of range",
         [](const TempDir& d) {
             return Made(d, WithLastPoint("#P1.000000 1.000000 1.000000 1.000000 1.500000 0.000000"));
         },
         "line 1027: not \"#P\" and six numbers from 0.000000 to 1.000000, one space apart"},
        {"a wrong count",
         [](const TempDir& d) {
             std::string file = SamplePointFile(LIcon());
             return Made(d, file.replace(file.find("#N1024"), 6, "#N1000"));
         },
         "line 3: not the count line \"#N1024\""},
        {"NUL bytes",
         [](const TempDir& d) {
             const std::string file = SamplePointFile(LIcon());
             return Made(d, InPointLine(file, 5) + std::string(8, '\0') +
                                file.substr(InPointLine(file, 5).size() + 8));
         },
         "line 9: not \"#P\" and six numbers from 0.000000 to 1.000000, one space apart"},
        {"a folder",
         [](const TempDir& d) {
             std::filesystem::create_directory(d / "folder.trelvix");
             return d / "folder.trelvix";
         },
         "is a folder"},
        {"a FIFO",
         [](const TempDir& d) {
             mkfifo((d / "fifo.trelvix").c_str(), 0600);
             return d / "fifo.trelvix";
         },
         "not a regular file"},
        // The size bound: a file of exactly 65,536 bytes is read (and refused for its
        // lines), one byte more is not.
        {"a file of the largest size",
         [](const TempDir& d) { return Made(d, PaddedTo(SamplePointFile(LIcon()), 65536)); },
         "line 1028: more than 1027 lines"},
        {"a file one byte larger",
         [](const TempDir& d) { return Made(d, PaddedTo(SamplePointFile(LIcon()), 65537)); },
         "larger than 65536 bytes"},
        {"a huge file",
         [](const TempDir& d) {
             std::filesystem::resize_file(Made(d, "; trelvix object"), 1ull << 40);
             return d / "in.trelvix";
         },
         "larger than 65536 bytes"},
        {"a missing file", [](const TempDir& d) { return d / "missing.trelvix"; },
         "No such file or directory"},
        {"a malformed file URI",
         [](const TempDir& d) { return "file://" + (d / "in%zz.trelvix"); }, "not a local file"},
        {"a URI without a local file",
         [](const TempDir&) { return std::string("http://points.example/x.trelvix"); },
         "not a local file"},
    };
    return cases;
}

// Runs one bad input through `command` (its output path last, made from `output`),
// with a time limit, and checks the failure: status 1, one line, no file left.
void ExpectRefused(const std::string& program, const BadInput& bad,
                   const std::function<std::vector<std::string>(const std::string&,
                                                                const std::string&)>& command)
{
    TempDir dir;
    const std::string argument = bad.make(dir);
    // Listed after the input is made, so the input itself is part of the expected state and
    // anything else found later was left by the program.
    const std::vector<std::string> before = Listing(dir.Path());
    // When the limit is reached, timeout itself exits with 124, so a program that hangs fails the
    // check for status 1 and does not block the tests.
    std::vector<std::string> argv = {"timeout", "20"};
    for (const std::string& word : command(argument, dir / "out"))
        argv.push_back(word);
    const RunResult run = RunProgram(argv);
    EXPECT_EQ(run.status, 1) << program << ", " << bad.what;
    // The message repeats the argument as it was given, so a URI appears as a URI and not as the
    // path it stands for.
    EXPECT_EQ(run.err, program + ": " + argument + ": " + bad.message + "\n") << bad.what;
    EXPECT_EQ(run.out, "") << bad.what;
    EXPECT_EQ(Listing(dir.Path()), before) << program << ", " << bad.what;
}

TEST(PointToolsRefuse, BadInputs)
{
    for (const BadInput& bad : BadInputs()) {
        ExpectRefused("quessel-thumbnailer", bad, [](const std::string& in, const std::string& out) {
            return std::vector<std::string>{kThumbnailer, "-s", "128", in, out + ".png"};
        });
        ExpectRefused("quessel-ply", bad, [](const std::string& in, const std::string& out) {
            return std::vector<std::string>{kPly, in, out + ".ply"};
        });
    }
}

TEST(PointToolsRefuse, BadCommandLines)
{
    const std::string usage_thumbnailer = "quessel-thumbnailer: usage: quessel-thumbnailer -s SIZE INPUT OUTPUT.png\n";
    const std::string usage_ply = "quessel-ply: usage: quessel-ply INPUT [OUTPUT.ply]\n";
    const std::string bad_size = "quessel-thumbnailer: the size must be a whole number from 1 to 2048, not '";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{kThumbnailer}, usage_thumbnailer},
        {{kThumbnailer, "-s", "128", "in"}, usage_thumbnailer},
        {{kThumbnailer, "in", "out"}, usage_thumbnailer},
        {{kThumbnailer, "-s", "128", "--", "-s", "in", "out"}, usage_thumbnailer},
        {{kThumbnailer, "--size", "128", "in", "out"},
         "quessel-thumbnailer: unknown option '--size' (see --help)\n"},
        {{kThumbnailer, "-x", "128", "in", "out"},
         "quessel-thumbnailer: unknown option '-x' (see --help)\n"},
        {{kThumbnailer, "in", "out", "-s"},
         "quessel-thumbnailer: option '-s' needs a value (see --help)\n"},
        {{kThumbnailer, "-s", "0", "in", "out"}, bad_size + "0'\n"},
        {{kThumbnailer, "-s2049", "in", "out"}, bad_size + "2049'\n"},
        {{kThumbnailer, "-s", "12x", "in", "out"}, bad_size + "12x'\n"},
        {{kThumbnailer, "-s", "", "in", "out"}, bad_size + "'\n"},
        {{kPly}, usage_ply},
        {{kPly, "a", "b", "c"}, usage_ply},
        {{kPly, "--"}, usage_ply},
        {{kPly, "-s", "1", "in"}, "quessel-ply: unknown option '-s' (see --help)\n"},
        {{kPly, "in", "--verbose"}, "quessel-ply: unknown option '--verbose' (see --help)\n"},
        {{kPly, "--help=all"}, "quessel-ply: unknown option '--help=all' (see --help)\n"},
    };
    for (const auto& [argv, message] : cases) {
        const RunResult run = RunProgram(argv);
        EXPECT_EQ(run.status, 2) << message;
        EXPECT_EQ(run.err, message);
        EXPECT_EQ(run.out, "") << message;
    }
}

// --help and --version answer on standard output wherever they stand before "--", and
// nothing else happens.
TEST_F(PointToolsTest, HelpAndVersion)
{
    const struct {
        std::vector<std::string> argv;
        std::string first_line;
    } cases[] = {
        {{kThumbnailer, "--help"}, "usage: quessel-thumbnailer -s SIZE INPUT OUTPUT.png"},
        {{kThumbnailer, "-s", "64", input_, dir_ / "t.png", "--help"},
         "usage: quessel-thumbnailer -s SIZE INPUT OUTPUT.png"},
        {{kThumbnailer, "--version", "--bogus"}, std::string("quessel-thumbnailer ") + QUESSEL_VERSION},
        {{kPly, "--help"}, "usage: quessel-ply INPUT [OUTPUT.ply]"},
        {{kPly, input_, "--version"}, std::string("quessel-ply ") + QUESSEL_VERSION},
    };
    for (const auto& c : cases) {
        const RunResult run = RunProgram(c.argv);
        EXPECT_EQ(run.status, 0) << c.first_line;
        EXPECT_EQ(run.err, "") << c.first_line;
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.first_line);
        EXPECT_EQ(run.out.back(), '\n') << c.first_line;
    }
    EXPECT_EQ(Listing(dir_.Path()), std::vector<std::string>{"my points ü.trelvix"});
}

// After "--" a name that begins with "-" is a name, and options may come after operands.
TEST_F(PointToolsTest, NamesAfterTheEndOfOptions)
{
    std::filesystem::rename(input_, dir_ / "-p.trelvix");
    RunOptions in_folder;
    in_folder.cwd = dir_.Path();
    RunResult run = RunProgram({kPly, "--", "-p.trelvix", "--version"}, in_folder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read(dir_ / "--version"), PlyText(points_));
    run = RunProgram({kThumbnailer, "-p.trelvix", "-s", "64", "out.png"}, in_folder);
    EXPECT_EQ(run.status, 2);
    run = RunProgram({kThumbnailer, "-s64", "--", "-p.trelvix", "-s.png"}, in_folder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(LoadPng(dir_ / "-s.png").width, 64);
}

// The same fixture under another name, which makes the output tests a group that can be selected
// by itself.
class PointToolsOutputTest : public PointToolsTest {};

TEST_F(PointToolsOutputTest, AnOutputThatCannotBeWrittenLeavesNoFile)
{
    const std::string missing = dir_ / "no such folder/out";
    RunResult run = RunProgram({kPly, input_, missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quessel-ply: " + missing + ": No such file or directory\n");
    // An existing folder at the output name must be refused and left in place, which the listing
    // at the end confirms.
    std::filesystem::create_directory(dir_ / "taken.png");
    run = RunProgram({kThumbnailer, "-s", "64", input_, dir_ / "taken.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quessel-thumbnailer: " + (dir_ / "taken.png") + ": is a folder\n");
    ASSERT_EQ(mkfifo((dir_ / "fifo.ply").c_str(), 0600), 0);
    // Opening a FIFO for writing waits for a reader, so this run too has a time limit. The FIFO
    // must be refused, not written to or replaced by a regular file.
    run = RunProgram({"timeout", "20", kPly, input_, dir_ / "fifo.ply"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quessel-ply: " + (dir_ / "fifo.ply") + ": not a regular file\n");
    EXPECT_EQ(Listing(dir_.Path()),
              (std::vector<std::string>{"fifo.ply", "my points ü.trelvix", "taken.png"}));
}

// A thumbnail service makes the output file, keeps it open and reads the picture back
// through its own handle: the picture must be in that very file.
TEST_F(PointToolsOutputTest, TheThumbnailGoesIntoTheFileItsCallerHolds)
{
    const std::string output = dir_ / "tumbler-XXXXXX";
    std::string name = output;
    const int held = mkstemp(name.data());
    ASSERT_GE(held, 0);
    const RunResult run = RunProgram({kThumbnailer, "-s", "96", input_, name});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string bytes(1 << 20, '\0');
    const ssize_t got = pread(held, bytes.data(), bytes.size(), 0);
    close(held);
    ASSERT_GT(got, 0);
    bytes.resize(std::size_t(got));
    WriteFile(dir_ / "read back.png", bytes);
    EXPECT_EQ(LoadPng(dir_ / "read back.png").width, 96);
    EXPECT_EQ(Read(name), bytes);
}

// What `argv` gives run under the umask 022.
RunResult RunUnderUmask022(const std::vector<std::string>& argv)
{
    std::vector<std::string> command = {"sh", "-c", "umask 022 && exec \"$@\"", "umask"};
    command.insert(command.end(), argv.begin(), argv.end());
    return RunProgram(command);
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// An output shows the input's points, so nobody may read it who may not read the input:
// it has none of the group's and others' bits the input lacks, made new, replacing an
// earlier file (even one that already holds its bytes) or written into the caller's file.
TEST_F(PointToolsOutputTest, AnOutputIsNoMoreReadableThanItsInput)
{
    const std::string ply = PlyText(points_);
    const struct {
        mode_t input;
        const char* earlier;    // the bytes at the output's name before, null for none
        mode_t earlier_mode;
        mode_t expected;
    } cases[] = {
        {0600, nullptr, 0, 0600},        {0640, nullptr, 0, 0640},
        {0604, nullptr, 0, 0604},        {0644, nullptr, 0, 0644},
        {0660, nullptr, 0, 0640},        {0600, "older\n", 0666, 0600},
        {0640, "older\n", 0666, 0640},   {0604, "older\n", 0666, 0604},
        {0666, "older\n", 0666, 0666},   {0400, "older\n", 0644, 0600},
        {0600, "the same", 0644, 0600},   {0644, "the same", 0644, 0644},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(chmod(input_.c_str(), c.input), 0);
        const struct {
            const char* tool;
            std::vector<std::string> argv;
            std::string output;
        } tools[] = {
            {"ply", {kPly, input_, dir_ / "out.ply"}, dir_ / "out.ply"},
            {"thumbnailer", {kThumbnailer, "-s", "64", input_, dir_ / "out.png"}, dir_ / "out.png"},
        };
        for (const auto& t : tools) {
            std::filesystem::remove(t.output);
            if (c.earlier != nullptr) {
                WriteFile(t.output, std::string(c.earlier) == "the same" ? ply : c.earlier);
                ASSERT_EQ(chmod(t.output.c_str(), c.earlier_mode), 0);
            }
            char what[96];
            std::snprintf(what, sizeof what, "%s, input %04o%s%s", t.tool, unsigned(c.input),
                          c.earlier ? " over " : "", c.earlier ? c.earlier : "");
            const RunResult run = RunUnderUmask022(t.argv);
            EXPECT_EQ(run.status, 0) << what << ": " << run.err;
            EXPECT_EQ(ModeOf(t.output), c.expected)
                << what << ": 0" << std::oct << ModeOf(t.output) << std::dec;
            if (t.tool == std::string("ply"))
                EXPECT_EQ(Read(t.output), ply) << what;
            else
                EXPECT_EQ(LoadPng(t.output).width, 64) << what;
        }
    }
    ASSERT_EQ(chmod(input_.c_str(), 0644), 0);
}

// A neighbour's file that others may read cannot be narrowed by the user: the thumbnail of
// the user's private points is not written into it, and it is left as it was.
TEST_F(PointToolsOutputTest, AThumbnailIsNotWrittenIntoAFileOthersMayReadAndItCannotNarrow)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's file, and running as another user, need root";
    const uid_t user = 1002, neighbour = 1001;
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0777), 0);
    ASSERT_EQ(chown(input_.c_str(), user, user), 0);
    ASSERT_EQ(chmod(input_.c_str(), 0600), 0);
    const std::string output = dir_ / "theirs.png";
    WriteFile(output, "theirs\n");
    ASSERT_EQ(chown(output.c_str(), neighbour, neighbour), 0);
    ASSERT_EQ(chmod(output.c_str(), 0666), 0);
    const RunResult run = RunProgram({"setpriv", "--reuid=" + std::to_string(user),
                                      "--regid=" + std::to_string(user), "--clear-groups",
                                      kThumbnailer, "-s", "64", input_, output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quessel-thumbnailer: " + output + ": Operation not permitted\n");
    EXPECT_EQ(Read(output), "theirs\n");
    EXPECT_EQ(ModeOf(output), 0666u);
}

// Past the file size limit a write fails like any other: each tool reports it and exits,
// and the thumbnail its caller made is left empty, never cut off part way.
TEST_F(PointToolsOutputTest, TheFileSizeLimitIsAFailedWriteNotAnEnd)
{
    const std::string thumbnail = dir_ / "limited.png", ply = dir_ / "limited.ply";
    WriteFile(thumbnail, "");
    const struct {
        std::vector<std::string> tool;
        std::string output;
    } cases[] = {
        {{kThumbnailer, "-s", "512", input_, thumbnail}, thumbnail},
        {{kPly, input_, ply}, ply},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {"sh", "-c", "ulimit -f 1 && exec \"$@\"", "limited"};
        argv.insert(argv.end(), c.tool.begin(), c.tool.end());
        const RunResult run = RunProgram(argv);
        EXPECT_EQ(run.status, 1) << c.output << ": " << run.err;
        EXPECT_NE(run.err, "") << c.output;
        EXPECT_EQ(Read(c.output), "") << c.output;
    }
}

TEST_F(PointToolsOutputTest, AThumbnailIsNeverWrittenThroughALink)
{
    WriteFile(dir_ / "victim", "precious\n");
    ASSERT_EQ(symlink("victim", (dir_ / "t.png").c_str()), 0);
    const RunResult run = RunProgram({kThumbnailer, "-s", "64", input_, dir_ / "t.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quessel-thumbnailer: " + (dir_ / "t.png") + ": a symbolic link\n");
    EXPECT_EQ(Read(dir_ / "victim"), "precious\n");
}

// The exporter's earlier output stays whole; the thumbnailer's caller keeps its file,
// emptied, and a fresh name is left free.
TEST_F(PointToolsOutputTest, AFullDiskLeavesNoPartOfTheNewFile)
{
    const std::string small = dir_ / "small";
    std::filesystem::create_directory(small);
    Mount tmpfs("tmpfs", small, "size=8k");
    if (!tmpfs.Mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const struct {
        std::vector<std::string> argv;
        std::string left;
    } cases[] = {
        {{kPly, input_, small + "/old"}, "old\n"},
        {{kThumbnailer, "-s", "2048", input_, small + "/old"}, ""},
        {{kThumbnailer, "-s", "2048", input_, small + "/fresh.png"}, "old\n"},
    };
    for (const auto& c : cases) {
        WriteFile(small + "/old", "old\n");
        const RunResult run = RunProgram(c.argv);
        EXPECT_EQ(run.status, 1) << c.argv[0];
        EXPECT_NE(run.err.find(": No space left on device\n"), std::string::npos) << run.err;
        EXPECT_EQ(Read(small + "/old"), c.left) << c.argv.back();
        EXPECT_EQ(Listing(small), std::vector<std::string>{"old"}) << c.argv.back();
    }
}

}  // namespace
