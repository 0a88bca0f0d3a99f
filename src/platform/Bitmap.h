// Bitmap.h: rectangles and pixel buffers.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/SupportDefs.h"

enum color_space { B_NO_COLOR_SPACE = 0, B_CMAP8 = 4, B_RGBA32 = 0x2008 };

inline constexpr int32 B_ANY_BYTES_PER_ROW = -1;

struct screen_id {
    int32 id;
};
inline constexpr screen_id B_MAIN_SCREEN_ID{0};

// Inclusive pixel bounds: BRect(0, 0, 31, 31) is 32 x 32.
struct BRect {
    BRect(float left, float top, float right, float bottom)
        : left(left), top(top), right(right), bottom(bottom)
    {
    }
    int32 IntegerWidth() const { return int32(right - left); }
    int32 IntegerHeight() const { return int32(bottom - top); }

    float left, top, right, bottom;
};

class BBitmap {
public:
    // One byte per pixel for B_CMAP8, four for B_RGBA32; rows at least as wide as the
    // bounds, B_ANY_BYTES_PER_ROW leaving the stride to the bitmap. Bounds that are not
    // finite, empty, or over 65,536 pixels a side give B_BAD_VALUE; pixels over 256 MiB,
    // or that cannot be had, B_NO_MEMORY. A bitmap that failed has no bits.
    BBitmap(BRect bounds, uint32 flags, color_space space,
            int32 bytes_per_row = B_ANY_BYTES_PER_ROW, screen_id screen = B_MAIN_SCREEN_ID);

    status_t InitCheck() const { return status_; }
    BRect Bounds() const { return bounds_; }
    color_space ColorSpace() const { return space_; }
    int32 BytesPerRow() const { return bytes_per_row_; }
    void* Bits() { return bits_.get(); }
    const void* Bits() const { return bits_.get(); }
    // Whether the pixels show a picture that not every user may read (a private photo's
    // thumbnail), so that what is made of them must be kept from others too. Whoever fills
    // the bitmap says so; a new bitmap shows nothing and is not.
    bool IsPrivate() const { return private_; }
    void SetPrivate(bool is_private) { private_ = is_private; }

private:
    BRect bounds_;
    color_space space_;
    int32 bytes_per_row_ = 0;
    std::unique_ptr<uint8[]> bits_;
    status_t status_ = B_OK;
    bool private_ = false;
};
