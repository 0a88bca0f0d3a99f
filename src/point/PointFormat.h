// PointFormat.h: the point file's format: its fixed lines, its counts, its line bound, the
// icon edge it is made from, and what a plain contact address on its courtesy line is.
#pragma once

#include <cstddef>
#include <string_view>

// The edge, in pixels, of every icon the program converts (square icons); a point file
// holds one point per pixel.
inline constexpr int kIconSize = 32;
inline constexpr int kPointCount = kIconSize * kIconSize;

// The three header lines, each without its line end: the first comment, the courtesy
// line (its start, the address, its end) and the count line.
inline constexpr std::string_view kFirstLine = "; trelvix object, written by quessel";
inline constexpr std::string_view kCourtesyStart = "; Courtesy of Kestrune (";
inline constexpr std::string_view kCourtesyEnd = ")";
inline constexpr std::string_view kCountLine = "#N1024";
inline constexpr std::size_t kHeaderLines = 3;
// Then one point line per pixel: this start, and six numbers one space apart.
inline constexpr std::string_view kPointStart = "#P";
inline constexpr std::size_t kPointFields = 6;  // x, y, z, red, green, blue
inline constexpr std::size_t kLineCount = kHeaderLines + kPointCount;

// The longest line a reader accepts; the longest line written is the courtesy line.
inline constexpr std::size_t kMaxPointLineLength = 512;

namespace point_format {

// Whether `digits` is the decimal text of `value`.
constexpr bool SpellsOut(std::string_view digits, std::size_t value)
{
    std::size_t read = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        read = read * 10 + std::size_t(c - '0');
    }
    return !digits.empty() && read == value;
}

// A byte an address may hold: printable or beyond ASCII, not a space, and none of @ ( ) " \.
constexpr bool IsAddressByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte > ' ' && byte != 0x7f &&
           std::string_view("@()\"\\").find(c) == std::string_view::npos;
}

constexpr bool IsAddressPart(std::string_view part)
{
    if (part.empty())
        return false;
    for (const char c : part)
        if (!IsAddressByte(c))
            return false;
    return true;
}

}  // namespace point_format

static_assert(kCountLine.starts_with("#N") &&
                  point_format::SpellsOut(kCountLine.substr(2), kPointCount),
              "the count line spells out the point count");

// A plain contact address: a local part and a domain of address bytes joined by one @,
// short enough that the courtesy line holding it stays within the line bound. The build
// refuses a contact address that is not plain, and the reader a courtesy line without one.
constexpr bool IsPlainAddress(std::string_view address)
{
    const std::size_t at = address.find('@');
    return at != std::string_view::npos &&
           kCourtesyStart.size() + address.size() + kCourtesyEnd.size() <= kMaxPointLineLength &&
           point_format::IsAddressPart(address.substr(0, at)) &&
           point_format::IsAddressPart(address.substr(at + 1));
}
