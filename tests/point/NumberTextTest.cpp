// Tests of the number table: every text against printf, and the values that matter.
#include "point/NumberText.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Reference.h"

namespace {

// Takes the length from kNumberWidth, so the text needs no terminating NUL.
std::string Text(const PointNumber& number)
{
    return std::string(number.text, kNumberWidth);
}

TEST(NumberText, EveryValueIsTheRoundedQuotientAsPrintfWritesIt)
{
    const NumberTable& numbers = Numbers();
    // The counter is an int, since a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int c = 0; c < 256; ++c) {
        // The quotient is taken in double and then rounded to float, and the values must be equal,
        // not just near. Widening that float for %f is exact, so the text shows the
        // single-precision value.
        EXPECT_EQ(numbers.Channel(std::uint8_t(c)).value, float(c / 255.0)) << "channel " << c;
        EXPECT_EQ(Text(numbers.Channel(std::uint8_t(c))), Printf("%f", double(float(c / 255.0))))
            << "channel " << c;
    }
    for (int p = 0; p < 32; ++p) {
        // The divisor is 31, so the last of the 32 positions is exactly 1.
        EXPECT_EQ(numbers.Position(p).value, float(p / 31.0)) << "position " << p;
        EXPECT_EQ(Text(numbers.Position(p)), Printf("%f", double(float(p / 31.0))))
            << "position " << p;
    }
}

TEST(NumberText, KnownTexts)
{
    // 80 / 255 is 0.31372549, which %f writes as 0.313725; the nearest float is about
    // 0.3137255013, so its text ends in 6.
    const NumberTable& numbers = Numbers();
    const struct {
        const char* what;
        const PointNumber& number;
        const char* text;
    } cases[] = {
        // Single precision, where the double quotient would end in ...725.
        {"channel 80", numbers.Channel(80), "0.313726"},
        {"channel 131", numbers.Channel(131), "0.513726"},
        {"channel 182", numbers.Channel(182), "0.713726"},
        {"channel 0", numbers.Channel(0), "0.000000"},
        {"channel 1", numbers.Channel(1), "0.003922"},
        {"channel 128", numbers.Channel(128), "0.501961"},
        {"channel 254", numbers.Channel(254), "0.996078"},
        {"channel 255", numbers.Channel(255), "1.000000"},
        {"column 1", numbers.Position(1), "0.032258"},
        {"column 2", numbers.Position(2), "0.064516"},
        {"column 3", numbers.Position(3), "0.096774"},
        {"column 31", numbers.Position(31), "1.000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.number), c.text) << c.what;
}

}  // namespace
