// Color.h: the colour of one palette entry, shared by the sampler and the platform palette.
#pragma once

#include <cstdint>

struct rgb_color {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;
};
