// NumberText.h: the values a point file can hold, each with its exact "%f" text, made once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "point/PointFormat.h"

// Every value from 0 to 1 prints as "0.dddddd" or "1.000000".
inline constexpr std::size_t kNumberWidth = 8;

// One value of a point file: a single-precision number and its text as printf("%f")
// writes it after widening to double, in the POSIX locale whatever the process locale.
struct PointNumber {
    float value;
    char text[kNumberWidth];
};

// Only 256 channel values and kIconSize (32) positions can occur, so all are made once.
class NumberTable {
public:
    NumberTable();

    // channel / 255 and position / 31, each quotient taken in double precision and
    // rounded once to single precision.
    const PointNumber& Channel(std::uint8_t channel) const { return channels_[channel]; }
    const PointNumber& Position(int position) const { return positions_[position]; }

private:
    std::array<PointNumber, 256> channels_;
    std::array<PointNumber, kIconSize> positions_;
};

// The table, made on first use.
const NumberTable& Numbers();
