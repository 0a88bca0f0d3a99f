// Tests of the sampling loop against the printf oracle, and the cases that matter.
#include "point/IconSampler.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/MemoryStream.h"
#include "support/Reference.h"

namespace {

using Palette = std::array<rgb_color, 256>;

// Every entry different, so a wrong index shows.
Palette DistinctPalette()
{
    // Red alone makes the entries differ; blue and alpha wrap at 256, so entry 5 is {5, 250, 185,
    // 0}.
    Palette palette;
    for (int i = 0; i < 256; ++i)
        palette[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 37),
                      std::uint8_t(i * 101 + 7)};
    return palette;
}

// An icon at a given stride whose padding bytes hold junk that must play no part.
std::vector<std::uint8_t> Icon(int stride, auto pixel)
{
    std::vector<std::uint8_t> bits(std::size_t(stride) * 32, 0xEE);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            bits[std::size_t(stride) * y + x] = std::uint8_t(pixel(x, y));
    return bits;
}

// Makes the calls in the order of the file's parts: comments, count, points. Finish comes last,
// and its result is checked before the file's text is taken.
ReferenceOutput Sample(const std::vector<std::uint8_t>& bits, int stride, const Palette& palette)
{
    MemoryStream file;
    MemoryStream trace;
    PointWriter writer(file.Stream());
    writer.WriteComments();
    writer.WriteCount();
    SampleIcon(bits.data(), stride, palette.data(), writer, trace.Stream());
    EXPECT_TRUE(writer.Finish());
    return {file.Text(), trace.Text()};
}

// Swapping x and y changes the value, 34 at (3, 1) but 46 at (1, 3), so a transposed read shows.
const auto kVaried = [](int x, int y) { return (x * 7 + y * 13) & 255; };

TEST(IconSampler, FileAndTraceMatchTheOracle)
{
    const Palette palette = DistinctPalette();
    const auto bits = Icon(32, kVaried);
    const ReferenceOutput out = Sample(bits, 32, palette);
    const ReferenceOutput expected = ReferenceConversion(bits.data(), 32, palette.data());
    EXPECT_EQ(out.file, expected.file);
    EXPECT_EQ(out.trace, expected.trace);
    // One line for the address and stride, then two for each of the 1024 pixels.
    EXPECT_EQ(Lines(out.trace).size(), 2049u);
}

TEST(IconSampler, TraceOfOnePixel)
{
    Palette palette{};
    palette[200] = {80, 131, 182, 255};
    const auto bits = Icon(32, [](int x, int y) { return x == 3 && y == 1 ? 200 : 0; });
    const auto trace = Lines(Sample(bits, 32, palette).trace);
    // Skips the first line and two lines for each of the 35 pixels before (3, 1), giving 71.
    const std::size_t pixel = 1 + 2 * (32 * 1 + 3);
    EXPECT_EQ(trace[pixel], "bits[3, 1] = 200");
    EXPECT_EQ(trace[pixel + 1],
              "(0.096774, 0.032258, 1.000000) = r: 0.313726, g: 0.513726, b: 0.713726");
    EXPECT_EQ(trace[1], "bits[0, 0] = 0");
    EXPECT_EQ(trace[2], "(0.000000, 0.000000, 0.000000) = r: 0.000000, g: 0.000000, b: 0.000000");
}

TEST(IconSampler, StrideAddressAndRasterOrder)
{
    const Palette palette = DistinctPalette();
    const ReferenceOutput at_32 = Sample(Icon(32, kVaried), 32, palette);
    // The file must not depend on the stride, while the first line of the trace names both the
    // stride and the address of the bits.
    for (const int stride : {36, 64}) {
        const auto bits = Icon(stride, kVaried);
        const ReferenceOutput out = Sample(bits, stride, palette);
        EXPECT_EQ(out.file, at_32.file) << "stride " << stride;
        EXPECT_EQ(Lines(out.trace)[0], Printf("bits = %08" PRIxPTR ", bpr = %d",
                                              reinterpret_cast<std::uintptr_t>(bits.data()), stride));
    }
    // Pixel (3, 1) is line 4 + 32 + 3 of the file.
    const auto lines = Lines(at_32.file);
    // The index is 3 * 7 + 13 = 34, so the colour is {34, 221, 234, 113}. Alpha is written before
    // red because it is the point's z.
    const rgb_color c = palette[kVaried(3, 1)];
    EXPECT_EQ(lines[38], Printf("#P%f %f %f %f %f %f", float(3 / 31.0), float(1 / 31.0),
                                float(c.alpha / 255.0), float(c.red / 255.0),
                                float(c.green / 255.0), float(c.blue / 255.0)));
}

TEST(IconSampler, UnsignedIndexAndAlphaAsDepth)
{
    Palette palette{};
    palette[200] = {10, 20, 30, 0};     // transparent: z = 0 whatever the colour
    palette[201] = {255, 255, 255, 255};
    // Both indices are above 127: read as signed bytes they would be -56 and -55 and reach memory
    // before the palette.
    const auto bits = Icon(32, [](int x, int) { return x < 16 ? 200 : 201; });
    // The 35 characters compared at the end of each line are four numbers of 8 characters and the
    // 3 spaces between them.
    const auto lines = Lines(Sample(bits, 32, palette).file);
    EXPECT_EQ(lines[3], "#P0.000000 0.000000 0.000000 0.039216 0.078431 0.117647");
    // Three lines precede the points, so the last of the 1024 is at index 3 + 1023.
    EXPECT_EQ(lines[1026], "#P1.000000 1.000000 1.000000 1.000000 1.000000 1.000000");
    // Each half keeps its entry's depth and colour on every point.
    for (std::size_t i = 3; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(lines[i].size() - 35),
                  (i - 3) % 32 < 16 ? "0.000000 0.039216 0.078431 0.117647"
                                    : "1.000000 1.000000 1.000000 1.000000");
}

}  // namespace
