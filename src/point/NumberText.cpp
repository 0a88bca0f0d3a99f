// NumberText.cpp: the number table, formatted with std::to_chars, which ignores the locale.
#include "point/NumberText.h"

#include <charconv>

namespace {

// Fills the shared number table once, narrowing each quotient to float before formatting it, so
// the text shows the stored value.
PointNumber MakeNumber(double quotient)
{
    PointNumber number{static_cast<float>(quotient), {}};
    // Fills the eight bytes exactly, with no terminating zero: 128 / 255 becomes "0.501961".
    std::to_chars(number.text, number.text + kNumberWidth, static_cast<double>(number.value),
                  std::chars_format::fixed, 6);
    return number;
}

}  // namespace

NumberTable::NumberTable()
{
    for (int c = 0; c < 256; ++c)
        channels_[c] = MakeNumber(c / 255.0);
    for (int p = 0; p < kIconSize; ++p)
        positions_[p] = MakeNumber(p / double(kIconSize - 1));
}

const NumberTable& Numbers()
{
    static const NumberTable table;
    return table;
}
