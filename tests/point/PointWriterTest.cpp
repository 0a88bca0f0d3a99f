// Tests of the point file writer: exact lines, locale independence, and failed writes.
#include "point/PointWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "point/NumberText.h"
#include "support/CommaLocale.h"
#include "support/MemoryStream.h"
#include "support/Reference.h"

namespace {

// A file of the three operations, with values that cover both tables.
std::string WriteSample()
{
    MemoryStream out;
    {
        PointWriter writer(out.Stream());
        writer.WriteComments();
        writer.WriteCount();
        const NumberTable& n = Numbers();
        for (int i = 0; i < kPointCount; ++i) {
            PointPosition position;
            PointColour colour;
            position.Set(n.Position(i % 32), n.Position(i / 32));
            colour.Set(n.Channel(i % 256), n.Channel(80), n.Channel(131), n.Channel(255 - i % 256));
            const PointColour* colours[] = {&colour};
            writer.WritePoints(&position, colours, 1);
        }
        EXPECT_TRUE(writer.Finish());
    }
    return out.Text();
}

TEST(PointWriter, LinesAreExact)
{
    const std::string file = WriteSample();
    const auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 1027u);
    EXPECT_EQ(file.back(), '\n');
    EXPECT_EQ(file.find('\r'), std::string::npos);
    EXPECT_EQ(lines[0], "; trelvix object, written by quessel");
    EXPECT_EQ(lines[1], "; Courtesy of Kestrune (" QUESSEL_CONTACT ")");
    EXPECT_EQ(lines[2], "#N1024");
    EXPECT_EQ(lines[3], "#P0.000000 0.000000 0.000000 0.313726 0.513726 1.000000");
    EXPECT_EQ(lines[3 + 32 + 3], "#P0.096774 0.032258 0.137255 0.313726 0.513726 0.862745");
    EXPECT_EQ(lines[1026], "#P1.000000 1.000000 1.000000 0.313726 0.513726 0.000000");
    for (std::size_t i = 3; i < lines.size(); ++i)
        ASSERT_EQ(lines[i].size(), 55u) << "line " << i + 1;
}

// The number table is made on first use, so the case runs in a process of its own
// whose first act is to switch to a comma locale; the bytes it writes must be those
// written here in the C locale.
constexpr char kCommaSampleVariable[] = "QUESSEL_COMMA_LOCALE_SAMPLE";

TEST(PointWriter, CommaLocaleChangesNoByte)
{
    if (const char* sample = std::getenv(kCommaSampleVariable)) {
        ASSERT_TRUE(CommaLocale::Use());
        std::ofstream(sample, std::ios::binary) << WriteSample();
        return;
    }
    const std::string in_c = WriteSample();
    CommaLocale comma;
    if (!comma.Available())
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    EXPECT_EQ(comma.OutputOfThisTestInIt(kCommaSampleVariable), in_c);
}

TEST(PointWriter, FinishReportsFailedWrites)
{
    char small[100];
    std::FILE* too_small = fmemopen(small, sizeof small, "w");
    std::FILE* full = std::fopen("/dev/full", "w");
    for (std::FILE* fp : {too_small, full}) {
        ASSERT_NE(fp, nullptr);
        PointWriter writer(fp);
        writer.WriteComments();
        writer.WriteCount();
        const PointNumber& zero = Numbers().Channel(0);
        PointPosition positions[kPointCount];
        PointColour colour;
        colour.Set(zero, zero, zero, zero);
        const PointColour* colours[kPointCount];
        for (int i = 0; i < kPointCount; ++i) {
            positions[i].Set(zero, zero);
            colours[i] = &colour;
        }
        writer.WritePoints(positions, colours, kPointCount);
        EXPECT_FALSE(writer.Finish());
        std::fclose(fp);
    }
}

}  // namespace
