// PlyWriter.cpp: the PLY header and one vertex line per visible point.
#include "point/PlyWriter.h"

#include <charconv>

namespace {

// Turns points held in millionths into PLY text. The header states the vertex count ahead of the
// vertices, so a first pass counts the points with z above 0 and a second formats them. Each line
// is built in a stack buffer, then appended.
constexpr char kHeaderStart[] =
    "ply\n"
    "format ascii 1.0\n"
    "comment trelvix point object, the points with z above 0\n"
    "element vertex ";
constexpr char kHeaderEnd[] =
    "property float x\n"
    "property float y\n"
    "property float z\n"
    "property uchar red\n"
    "property uchar green\n"
    "property uchar blue\n"
    "end_header\n";

// The longest number is "0.123456"; a line is six of them at most.
constexpr std::size_t kLineRoom = 6 * 16;

char* PutCoordinate(std::uint32_t millionths, char after, char* out, char* end)
{
    // No precision is given, so the shortest exact form comes out: 500000 gives "0.5", 1000000
    // gives "1".
    out = std::to_chars(out, end, double(millionths) / kMillionths, std::chars_format::fixed).ptr;
    *out = after;
    return out + 1;
}

char* PutChannel(std::uint32_t millionths, char after, char* out, char* end)
{
    out = std::to_chars(out, end, unsigned(ChannelByte(millionths))).ptr;
    *out = after;
    return out + 1;
}

}  // namespace

std::string PlyText(const PointCloud& points)
{
    std::size_t visible = 0;
    for (const Point& point : points)
        visible += point.z > 0;
    std::string text = kHeaderStart + std::to_string(visible) + "\n" + kHeaderEnd;
    for (const Point& point : points) {
        // Must skip just the points the first pass left uncounted, or the header's count would be
        // wrong.
        if (point.z == 0)
            continue;
        char line[kLineRoom];
        char* const end = line + sizeof line;
        char* out = PutCoordinate(point.x, ' ', line, end);
        // The subtraction is unsigned, so y must not exceed 1000000; 250000 becomes 0.75.
        out = PutCoordinate(kMillionths - point.y, ' ', out, end);
        out = PutCoordinate(point.z, ' ', out, end);
        out = PutChannel(point.red, ' ', out, end);
        out = PutChannel(point.green, ' ', out, end);
        out = PutChannel(point.blue, '\n', out, end);
        text.append(line, std::size_t(out - line));
    }
    return text;
}
