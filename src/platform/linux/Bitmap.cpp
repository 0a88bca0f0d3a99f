// Bitmap.cpp: pixel buffers.
#include "platform/Bitmap.h"

namespace {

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

}  // namespace

BBitmap::BBitmap(BRect bounds, uint32 /*flags*/, color_space space, int32 bytes_per_row,
                 screen_id /*screen*/)
    : bounds_(bounds), space_(space)
{
    const int32 width = bounds.IntegerWidth() + 1;
    const int32 height = bounds.IntegerHeight() + 1;
    const int32 pixel = BytesPerPixel(space);
    const int32 row = width * pixel;
    if (pixel == 0 || width <= 0 || height <= 0 ||
        (bytes_per_row != B_ANY_BYTES_PER_ROW && bytes_per_row < row)) {
        status_ = B_BAD_VALUE;
        return;
    }
    // Rows padded to four bytes unless the caller chose the stride.
    bytes_per_row_ = bytes_per_row == B_ANY_BYTES_PER_ROW ? (row + 3) / 4 * 4 : bytes_per_row;
    bits_.assign(std::size_t(bytes_per_row_) * std::size_t(height), 0);
}
