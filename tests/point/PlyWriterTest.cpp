// Tests of the PLY export: exact lines for a small icon, and the same bytes in any locale.
#include "point/PlyWriter.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/CommaLocale.h"
#include "support/PointFileSample.h"

namespace {

PointCloud SampleCloud()
{
    SampleIcon icon{};
    icon[0 * 32 + 30] = 5;
    icon[0 * 32 + 31] = 128;
    icon[31 * 32 + 0] = 255;
    icon[17 * 32 + 9] = 1;
    PointCloud points;
    EXPECT_FALSE(ReadPointFile(SamplePointFile(icon), points));
    return points;
}

TEST(PlyWriter, LinesOfASmallIcon)
{
    const std::vector<std::string> expected = {
        "ply",
        "format ascii 1.0",
        "comment trelvix point object, the points with z above 0",
        "element vertex 4",
        "property float x",
        "property float y",
        "property float z",
        "property uchar red",
        "property uchar green",
        "property uchar blue",
        "end_header",
        "0.967742 1 1 5 250 35",
        "1 1 1 128 127 128",
        "0.290323 0.451613 1 1 254 7",
        "0 0 1 255 0 249",
    };
    const std::string text = PlyText(SampleCloud());
    EXPECT_EQ(Lines(text), expected);
    EXPECT_EQ(text.back(), '\n');
}

TEST(PlyWriter, ChannelsRoundToNearest)
{
    EXPECT_EQ(ChannelByte(0), 0);
    EXPECT_EQ(ChannelByte(1960), 0);  // 0.49980 of a step
    EXPECT_EQ(ChannelByte(1961), 1);  // 0.50006 of a step
    EXPECT_EQ(ChannelByte(498039), 127);
    EXPECT_EQ(ChannelByte(kMillionths), 255);
}

// Run again in a process of its own that first switches to a comma locale, the case
// writes its PLY text to the file this variable names; the bytes must be those of the C
// locale.
constexpr char kCommaPlyVariable[] = "QUESSEL_COMMA_LOCALE_PLY";

TEST(PlyWriter, CommaLocaleChangesNoByte)
{
    const PointCloud points = SampleCloud();
    if (const char* output = std::getenv(kCommaPlyVariable)) {
        ASSERT_TRUE(CommaLocale::Use());
        std::ofstream(output, std::ios::binary) << PlyText(points);
        return;
    }
    CommaLocale comma;
    if (!comma.Available())
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    EXPECT_EQ(comma.OutputOfThisTestInIt(kCommaPlyVariable), PlyText(points));
}

}  // namespace
