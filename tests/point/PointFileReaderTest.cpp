// Tests of the point file parser: what quessel writes is read exactly, near misses are refused.
#include "point/PointFileReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/PointFileSample.h"

namespace {

// Checks ReadPointFile on one generated sample file, built on first use and shared by the tests.
// Without and WithLine edit copies of it, so the shared text never changes. The accepting tests
// compare the parsed points with known values or with the unedited sample's points. The refusing
// test runs a table of slightly wrong files and compares the exact text of Describe(). A
// PointFileError converts to true on refusal, which is why success is tested with the FALSE
// macros.
const std::string& Sample()
{
    static const std::string text = SamplePointFile(RectangleIcon(4, 2, 30, 31, 200));
    return text;
}

// Takes the text by value, so the caller's string is left alone. The count must not exceed the
// size, or the subtraction wraps around and resize throws.
std::string Without(std::string text, std::size_t count)
{
    text.resize(text.size() - count);
    return text;
}

TEST(PointFileReader, ReadsWhatQuesselWrites)
{
    PointCloud points;
    // The second parse runs only if the first was refused, since gtest evaluates the streamed
    // message on failure alone.
    ASSERT_FALSE(ReadPointFile(Sample(), points)) << ReadPointFile(Sample(), points).Describe();
    // Points are stored row by row, 32 to a row, so x = 4, y = 2 is index 68, a corner of the
    // sample's rectangle; the first point lies outside it and has z 0.
    const Point first = points[0], inside = points[2 * 32 + 4], last = points[1023];
    EXPECT_EQ(first.x, 0u);
    EXPECT_EQ(first.z, 0u);
    EXPECT_EQ(inside.x, 129032u);  // 4 / 31
    EXPECT_EQ(inside.y, 64516u);   // 2 / 31
    EXPECT_EQ(inside.z, kMillionths);
    EXPECT_EQ(inside.red, 784314u);  // 200 / 255
    // (255 - 200) / 255 = 55 / 255
    EXPECT_EQ(inside.green, 215686u);
    EXPECT_EQ(inside.blue, 470588u);  // (200 * 7) % 256 = 120
    EXPECT_EQ(last.x, kMillionths);
    EXPECT_EQ(last.y, kMillionths);
    EXPECT_EQ(ChannelByte(inside.red), 200);
    // 0.470588 * 255 is 119.99994, so this holds only because ChannelByte rounds to nearest and
    // doesn't truncate.
    EXPECT_EQ(ChannelByte(inside.blue), 120);
}

TEST(PointFileReader, ToleratesCrlfAndAMissingLastLineEnd)
{
    PointCloud expected;
    ASSERT_FALSE(ReadPointFile(Sample(), expected));
    const std::string crlf = WithCrlf(Sample());
    std::string other_address = Sample();
    // Replaces just the characters between the parentheses, relying on the sample's first "("
    // being the one before QUESSEL_CONTACT. A different address must be accepted and leave the
    // points the same.
    other_address.replace(other_address.find('(') + 1, std::string(QUESSEL_CONTACT).size(),
                          "someone.else+points@mail.example.org");
    // Cutting one byte from the CRLF text leaves a lone carriage return at the end, while cutting
    // two removes the whole line end.
    for (const std::string& text : {crlf, Without(Sample(), 1), Without(crlf, 1),
                                    Without(crlf, 2), other_address}) {
        PointCloud points;
        const PointFileError error = ReadPointFile(text, points);
        EXPECT_FALSE(error) << error.Describe();
        EXPECT_EQ(std::memcmp(points.data(), expected.data(), sizeof points), 0);
    }
}

// The sample with line `line` (from 1) replaced by `text`.
std::string WithLine(std::size_t line, const std::string& text)
{
    // A copy, as Sample() returns a reference to the shared text.
    std::string file = Sample();
    std::size_t start = 0;
    for (std::size_t i = 1; i < line; ++i)
        start = file.find('\n', start) + 1;
    // The range stops before the line feed, which stays, so the file keeps its 1027 lines and only
    // the content of one is wrong.
    return file.replace(start, file.find('\n', start) - start, text);
}

// The text is a std::string because one case holds a NUL byte, where a C string would end.
struct NearMiss {
    const char* what;
    std::string text;
    std::string message;
};

TEST(PointFileReader, RefusesNearMisses)
{
    // Valid in itself, so a case that adds it or alters one part of it is refused for that reason
    // alone.
    const std::string point = "#P0.000000 0.000000 0.000000 0.000000 0.000000 0.000000";
    const std::string point_message =
        "line 4: not \"#P\" and six numbers from 0.000000 to 1.000000, one space apart";
    const std::string courtesy_message =
        "line 2: not \"; Courtesy of Kestrune (ADDRESS)\" with a plain address";
    // 1027 lines are 3 of header and 1024 points. Several bad point lines, such as the negative,
    // the long number and the two spaces, keep the valid length of 55 bytes, so a check of length
    // alone would let them through. Size is judged before the lines: the oversized texts also have
    // more than 1027 lines, yet the message is about bytes.
    const NearMiss cases[] = {
        {"empty", "", "empty file"},
        {"only a line feed", "\n", "line 1: not \"; trelvix object, written by quessel\""},
        {"header only", Sample().substr(0, Sample().find("#P")),
         "line 3: the file ends after this line, short of 1027 lines"},
        {"one point short", Sample().substr(0, Sample().rfind("#P")),
         "line 1026: the file ends after this line, short of 1027 lines"},
        {"one point more", Sample() + point + "\n", "line 1028: more than 1027 lines"},
        {"an empty line after the end", Sample() + "\n", "line 1028: more than 1027 lines"},
        {"first line of another program", WithLine(1, "; trelvix object, written by other"),
         "line 1: not \"; trelvix object, written by quessel\""},
        {"no address", WithLine(2, "; Courtesy of Kestrune ()"), courtesy_message},
        {"a space in the address", WithLine(2, "; Courtesy of Kestrune (a b@c)"), courtesy_message},
        {"two @", WithLine(2, "; Courtesy of Kestrune (a@b@c)"), courtesy_message},
        {"no closing parenthesis", WithLine(2, "; Courtesy of Kestrune (a@b"), courtesy_message},
        {"a control byte in the address", WithLine(2, "; Courtesy of Kestrune (a\x1b@b)"),
         courtesy_message},
        {"SOH in the address", WithLine(2, "; Courtesy of Kestrune (a@\x01b)"), courtesy_message},
        {"DEL in the address", WithLine(2, "; Courtesy of Kestrune (a\x7f@b)"), courtesy_message},
        {"another count", WithLine(3, "#N1023"), "line 3: not the count line \"#N1024\""},
        {"a space after the count", WithLine(3, "#N1024 "), "line 3: not the count line \"#N1024\""},
        {"above 1", WithLine(4, "#P1.000001 0.000000 0.000000 0.000000 0.000000 0.000000"),
         point_message},
        {"2", WithLine(4, "#P0.000000 2.000000 0.000000 0.000000 0.000000 0.000000"), point_message},
        {"negative", WithLine(4, "#P0.000000 0.000000 -0.00000 0.000000 0.000000 0.000000"),
         point_message},
        {"a short number", WithLine(4, "#P0.5 0.000000 0.000000 0.000000 0.000000 0.000000"),
         point_message},
        {"a long number", WithLine(4, "#P0.0000000 0.000000 0.000000 0.000000 0.000000 0.00000"),
         point_message},
        {"an exponent", WithLine(4, "#P0.000000 0.000000 0.000000 0.000000 0.000000 1.00e-00"),
         point_message},
        {"a plus sign", WithLine(4, "#P+.000000 0.000000 0.000000 0.000000 0.000000 0.000000"),
         point_message},
        {"a tab", WithLine(4, "#P0.000000\t0.000000 0.000000 0.000000 0.000000 0.000000"),
         point_message},
        {"two spaces", WithLine(4, "#P0.000000  0.000000 0.000000 0.000000 0.000000 0.00000"),
         point_message},
        {"a lower-case p", WithLine(4, "#p" + point.substr(2)), point_message},
        {"five numbers", WithLine(4, "#P0.000000 0.000000 0.000000 0.000000 0.000000"),
         point_message},
        {"seven numbers", WithLine(4, point + " 0.000000"), point_message},
        {"a NUL byte", WithLine(4, point.substr(0, 20) + std::string(1, '\0') + point.substr(21)),
         point_message},
        {"a carriage return inside", WithLine(4, point.substr(0, 20) + "\r" + point.substr(21)),
         point_message},
        {"a line too long", WithLine(2, "; Courtesy of Kestrune (" + std::string(600, 'a') + "@b)"),
         "line 2: longer than 512 bytes"},
        {"too large", Sample() + std::string(kMaxPointFileSize, '\n'), "larger than 65536 bytes"},
        // 65,536 bytes are within the bound (and refused for their lines); 65,537 are not.
        {"the largest size", Sample() + std::string(65536 - Sample().size(), '\n'),
         "line 1028: more than 1027 lines"},
        {"one byte more", Sample() + std::string(65537 - Sample().size(), '\n'),
         "larger than 65536 bytes"},
    };
    for (const NearMiss& near_miss : cases) {
        PointCloud points;
        const PointFileError error = ReadPointFile(near_miss.text, points);
        EXPECT_TRUE(error) << near_miss.what;
        // The exact message shows that the intended rule refused the file, at the right line, and
        // not some other check.
        EXPECT_EQ(error.Describe(), near_miss.message) << near_miss.what;
    }
}

}  // namespace
