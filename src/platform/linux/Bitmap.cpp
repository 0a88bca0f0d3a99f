// Bitmap.cpp: pixel buffers, sized with every bound checked before any arithmetic.
#include "platform/Bitmap.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace {

constexpr double kMaxSide = 65536;
constexpr std::uint64_t kMaxBytes = std::uint64_t(1) << 28;

int32 BytesPerPixel(color_space space)
{
    switch (space) {
    case B_CMAP8:
        return 1;
    case B_RGBA32:
        return 4;
    default:
        return 0;
    }
}

// The pixels from `low` to `high` inclusive, as BRect counts them; 0 when that is not a
// side a bitmap can have.
int32 Side(float low, float high)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        return 0;
    const double side = std::trunc(double(high) - double(low)) + 1;
    return side >= 1 && side <= kMaxSide ? int32(side) : 0;
}

}  // namespace

BBitmap::BBitmap(BRect bounds, uint32 /*flags*/, color_space space, int32 bytes_per_row,
                 screen_id /*screen*/)
    : bounds_(bounds), space_(space)
{
    const int32 width = Side(bounds.left, bounds.right);
    const int32 height = Side(bounds.top, bounds.bottom);
    const int32 pixel = BytesPerPixel(space);
    const int32 row = width * pixel;  // at most 4 x 65,536
    if (pixel == 0 || width == 0 || height == 0 ||
        (bytes_per_row != B_ANY_BYTES_PER_ROW && bytes_per_row < row)) {
        status_ = B_BAD_VALUE;
        return;
    }
    // Rows padded to four bytes unless the caller chose the stride.
    const int32 stride = bytes_per_row == B_ANY_BYTES_PER_ROW ? (row + 3) / 4 * 4 : bytes_per_row;
    const std::uint64_t size = std::uint64_t(stride) * std::uint64_t(height);
    if (size > kMaxBytes) {
        status_ = B_NO_MEMORY;
        return;
    }
    bits_.reset(new (std::nothrow) uint8[std::size_t(size)]());
    if (!bits_) {
        status_ = B_NO_MEMORY;
        return;
    }
    bytes_per_row_ = stride;
}
