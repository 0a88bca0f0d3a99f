// ImageBounds.h: how much of an untrusted image file, thumbnail or theme icon, is read
// and decoded at most.
#pragma once

#include <cstdint>

// An image file above this size is not read: Nautilus' default thumbnail-limit, 50 MB.
inline constexpr std::int64_t kMaxImageBytes = 50'000'000;
// A raster image whose header claims more pixels than this is not decoded: 100
// megapixels, above ordinary photos, and at most 400 MB for a format that cannot decode
// at reduced size. A vector image is drawn at the size needed, whatever it claims.
inline constexpr std::int64_t kMaxImagePixels = 100'000'000;
// A vector image (SVG) above this size is not read: drawing one costs time with its size,
// and an icon or picture that large is no icon.
inline constexpr std::int64_t kMaxVectorBytes = 1'000'000;
