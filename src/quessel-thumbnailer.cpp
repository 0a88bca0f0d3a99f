// quessel-thumbnailer.cpp: the entry point of the thumbnailer file managers run on point files.
#include <charconv>
#include <cstring>

#include "PointTool.h"
#include "platform/PngFile.h"
#include "point/PointView.h"

namespace {

constexpr char kProgram[] = "quessel-thumbnailer";

// True only if the whole text is a number in range. from_chars stops at the first character it
// cannot use, so "12x" stops short of `end`, and "" yields an error. After a false return `size`
// may still hold an out-of-range number, as with "2049".
bool ReadSize(const char* text, int& size)
{
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, size);
    return error == std::errc() && stop == end && size >= kMinPictureSize &&
           size <= kMaxPictureSize;
}

}  // namespace

int main(int argc, char** argv)
{
    int size = 0;
    if (argc != 5 || std::strcmp(argv[1], "-s") != 0)
        return Fail(kProgram, "usage: quessel-thumbnailer -s SIZE INPUT OUTPUT.png");
    // The size is checked before the input is loaded, so a bad size is reported even when INPUT
    // does not exist.
    if (!ReadSize(argv[2], size))
        return Fail(kProgram, "the size must be a whole number from 1 to 2048, not '" +
                                  std::string(argv[2]) + "'");
    PointCloud points;
    std::string input, error;
    if (!LoadPoints(argv[3], points, input, error))
        return Fail(kProgram, error);
    const RgbaImage image = PointView(size).Render(points);
    const auto write = [&image](std::FILE* stream) {
        return WritePng(image.pixels.data(), image.width, image.height, stream);
    };
    return WriteOutput(argv[4], write, error) ? 0 : Fail(kProgram, error);
}
