// PointFileReader.cpp: a strict line-by-line parser of point files.
#include "point/PointFileReader.h"

#include <cstring>

#include "point/PointFormat.h"

namespace {

// The "#P", then six numbers of 8 bytes with a separator between them; the line end is already cut
// off: 2 + 6 * 9 - 1 = 55.
constexpr std::size_t kPointLineLength =
    kPointStart.size() + kPointFields * (kNumberWidth + 1) - 1;

// Splits the bytes into lines, each without its LF or CRLF.
class LineCursor {
public:
    explicit LineCursor(std::string_view bytes) : rest_(bytes) {}

    bool Next(std::string_view& line)
    {
        // A final line feed leaves nothing behind it, so it opens no extra empty line: "a\n" is
        // one line.
        if (rest_.empty())
            return false;
        const std::size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        // Without a line feed the rest is the last line and is dropped whole; npos + 1 would wrap
        // to 0 and return the same line forever.
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        // Just one CR goes; a second one stays and fails the line's own check.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Number() is thus the line last returned, from 1, and after the loop the total.
        ++number_;
        return true;
    }
    std::size_t Number() const { return number_; }

private:
    std::string_view rest_;
    std::size_t number_ = 0;
};

bool IsCourtesyLine(std::string_view line)
{
    if (!line.starts_with(kCourtesyStart) || !line.ends_with(kCourtesyEnd) ||
        line.size() < kCourtesyStart.size() + kCourtesyEnd.size())
        return false;
    line.remove_prefix(kCourtesyStart.size());
    line.remove_suffix(kCourtesyEnd.size());
    return IsPlainAddress(line);
}

// "0.dddddd" or "1.000000" at `text`, as millionths.
bool ReadNumber(const char* text, std::uint32_t& value)
{
    // The one text accepted with a leading 1, so no value exceeds kMillionths: "1.000001" fails
    // the next test.
    if (std::memcmp(text, "1.000000", kNumberWidth) == 0) {
        value = kMillionths;
        return true;
    }
    if (text[0] != '0' || text[1] != '.')
        return false;
    // Six digits give at most 999999, so the sum cannot overflow; "0.250000" becomes 250000.
    value = 0;
    for (std::size_t i = 2; i < kNumberWidth; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + std::uint32_t(text[i] - '0');
    }
    return true;
}

bool ReadPointLine(std::string_view line, Point& point)
{
    // The exact length comes first because the loop below reads at fixed offsets: the last number
    // starts at 47 and ends at 55.
    if (line.size() != kPointLineLength || !line.starts_with(kPointStart))
        return false;
    std::uint32_t* fields[kPointFields] = {&point.x,   &point.y,     &point.z,
                                           &point.red, &point.green, &point.blue};
    const char* text = line.data() + kPointStart.size();
    for (std::size_t i = 0; i < kPointFields; ++i, text += kNumberWidth + 1) {
        // The first number follows "#P" directly, so it has no space before it to check.
        if (i != 0 && text[-1] != ' ')
            return false;
        if (!ReadNumber(text, *fields[i]))
            return false;
    }
    return true;
}

// Checks line `number` (from 1) of the file; a point line fills its point.
const char* CheckLine(std::size_t number, std::string_view line, PointCloud& points)
{
    if (line.size() > kMaxPointLineLength)
        return "longer than 512 bytes";
    switch (number) {
    case 1:
        return line == kFirstLine ? nullptr : "not \"; trelvix object, written by quessel\"";
    case 2:
        return IsCourtesyLine(line) ? nullptr
                                    : "not \"; Courtesy of Kestrune (ADDRESS)\" with a plain address";
    case 3:
        return line == kCountLine ? nullptr : "not the count line \"#N1024\"";
    default:
        return ReadPointLine(line, points[number - kHeaderLines - 1])
                   ? nullptr
                   : "not \"#P\" and six numbers from 0.000000 to 1.000000, one space apart";
    }
}

}  // namespace

// The messages are literals, so changing a constant stops the build until its message is reworded.
static_assert(kMaxPointLineLength == 512, "the message spells out the line bound");
static_assert(kLineCount == 1027, "the messages spell out the line count");
static_assert(kFirstLine == "; trelvix object, written by quessel" && kCountLine == "#N1024" &&
                  kCourtesyStart == "; Courtesy of Kestrune (" && kCourtesyEnd == ")",
              "the messages spell out the header lines");
static_assert(kMaxPointFileSize == 65536, "the message spells out the size bound");

std::string PointFileError::Describe() const
{
    if (reason == nullptr)
        return "";
    return line == 0 ? std::string(reason) : "line " + std::to_string(line) + ": " + reason;
}

PointFileError ReadPointFile(std::string_view bytes, PointCloud& points)
{
    if (bytes.empty())
        return {0, "empty file"};
    if (bytes.size() > kMaxPointFileSize)
        return {0, "larger than 65536 bytes"};
    LineCursor lines(bytes);
    std::string_view line;
    while (lines.Next(line)) {
        if (lines.Number() > kLineCount)
            return {lines.Number(), "more than 1027 lines"};
        if (const char* reason = CheckLine(lines.Number(), line, points))
            return {lines.Number(), reason};
    }
    // Every line present was valid, so just the count can still be wrong.
    if (lines.Number() < kLineCount)
        return {lines.Number(), "the file ends after this line, short of 1027 lines"};
    return {};
}
