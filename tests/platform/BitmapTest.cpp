// Tests of bitmap sizing: strides, and bounds that no bitmap can have.
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

// Builds bitmaps from tables of bounds, colour spaces and strides, and checks what the constructor
// made of them. The first test takes sizes that work and follows the stride into the pixel memory;
// the second takes sizes that must fail and checks that no memory or stride is left behind. As a
// constructor returns nothing, InitCheck comes first in both: its status tells whether Bits and
// BytesPerRow describe pixels.
TEST(Bitmap, RowsArePaddedToFourBytesUnlessTheStrideIsGiven)
{
    // Bounds include both edges, so 0 to 2 is three pixels: 3 bytes in B_CMAP8, padded to 4. Ten
    // B_RGBA32 pixels take 40 bytes and need no padding.
    const struct {
        BRect bounds;
        color_space space;
        int32 bytes_per_row;
        int32 stride;
    } cases[] = {
        {BRect(0, 0, 31, 31), B_CMAP8, B_ANY_BYTES_PER_ROW, 32},
        {BRect(0, 0, 2, 0), B_CMAP8, B_ANY_BYTES_PER_ROW, 4},
        {BRect(0, 0, 9, 4), B_RGBA32, B_ANY_BYTES_PER_ROW, 40},
        {BRect(5, 5, 36, 36), B_CMAP8, 100, 100},
        {BRect(0, 0, 31, 31), B_CMAP8, 32, 32},
    };
    for (const auto& c : cases) {
        BBitmap bitmap(c.bounds, 0, c.space, c.bytes_per_row);
        ASSERT_EQ(bitmap.InitCheck(), B_OK) << c.stride;
        EXPECT_EQ(bitmap.BytesPerRow(), c.stride);
        const int32 rows = c.bounds.IntegerHeight() + 1;
        const auto* bits = static_cast<const uint8*>(bitmap.Bits());
        ASSERT_NE(bits, nullptr);
        // Runs over whole strides, so the padding must be zero as well as the pixels.
        for (int32 i = 0; i < c.stride * rows; ++i)
            ASSERT_EQ(bits[i], 0) << "byte " << i;
    }
}

TEST(Bitmap, BoundsNoBitmapCanHaveAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float huge = std::numeric_limits<float>::max();
    // The last two cases have valid bounds and fail only on size: 65536 x 65536 pixels of 4 bytes
    // is 16 GiB. One more pixel on a side, as in 0 to 65536, is B_BAD_VALUE instead.
    const struct {
        const char* what;
        BRect bounds;
        color_space space;
        int32 bytes_per_row;
        status_t status;
    } cases[] = {
        {"not a number", BRect(0, 0, nan, 31), B_CMAP8, B_ANY_BYTES_PER_ROW, B_BAD_VALUE},
        {"infinite", BRect(0, 0, 31, inf), B_CMAP8, B_ANY_BYTES_PER_ROW, B_BAD_VALUE},
        {"from minus infinity", BRect(-inf, 0, 31, 31), B_CMAP8, B_ANY_BYTES_PER_ROW, B_BAD_VALUE},
        {"past int32", BRect(0, 0, 1e30f, 31), B_CMAP8, B_ANY_BYTES_PER_ROW, B_BAD_VALUE},
        {"the widest float", BRect(-huge, -huge, huge, huge), B_RGBA32, B_ANY_BYTES_PER_ROW,
         B_BAD_VALUE},
        {"one pixel over the side", BRect(0, 0, 65536, 0), B_CMAP8, B_ANY_BYTES_PER_ROW,
         B_BAD_VALUE},
        {"empty", BRect(0, 0, -1, 31), B_CMAP8, B_ANY_BYTES_PER_ROW, B_BAD_VALUE},
        {"upside down", BRect(0, 40, 31, 0), B_CMAP8, B_ANY_BYTES_PER_ROW, B_BAD_VALUE},
        {"rows narrower than the bounds", BRect(0, 0, 31, 31), B_CMAP8, 31, B_BAD_VALUE},
        {"a negative stride", BRect(0, 0, 31, 31), B_CMAP8, -2, B_BAD_VALUE},
        {"no colour space", BRect(0, 0, 31, 31), B_NO_COLOR_SPACE, B_ANY_BYTES_PER_ROW,
         B_BAD_VALUE},
        {"16 GiB of pixels", BRect(0, 0, 65535, 65535), B_RGBA32, B_ANY_BYTES_PER_ROW,
         B_NO_MEMORY},
        {"a stride of 2 GiB", BRect(0, 0, 0, 1), B_CMAP8, INT32_MAX, B_NO_MEMORY},
    };
    for (const auto& c : cases) {
        BBitmap bitmap(c.bounds, 0, c.space, c.bytes_per_row);
        EXPECT_EQ(bitmap.InitCheck(), c.status) << c.what;
        EXPECT_EQ(bitmap.Bits(), nullptr) << c.what;
        EXPECT_EQ(bitmap.BytesPerRow(), 0) << c.what;
    }
}

}  // namespace
