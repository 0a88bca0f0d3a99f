// quessel-thumbnailer.cpp: the entry point of the thumbnailer file managers run on point files.
#include <charconv>
#include <cstring>

#include "PointTool.h"
#include "platform/PngFile.h"
#include "point/PointView.h"

namespace {

// Draws one point file as a square PNG. The command line and the size are checked before the
// points are loaded, and the picture is fully rendered in memory before WriteOutput gets the
// output name, so earlier failures end the run without reaching the output. The write step only
// encodes the finished pixels into the stream it is given.
constexpr ToolInfo kTool = {
    "quessel-thumbnailer",
    "quessel-thumbnailer -s SIZE INPUT OUTPUT.png",
    "Draws the point file INPUT, a path or a URI, as a SIZE x SIZE picture and writes it\n"
    "as PNG into the file OUTPUT.png, in place.\n"
    "\n"
    "  -s SIZE    the picture's width and height, 1 to 2048 pixels\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n",
    "s",
};

bool ReadSize(const std::string& text, int& size)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, size);
    // Reaching the end of the text matters as much as the parse: "128px" parses as 128 but stops
    // early, so it is refused. Empty text and a number too large for an int give an error code,
    // and "4096" parses whole but fails the range.
    return error == std::errc() && stop == end && size >= kMinPictureSize &&
           size <= kMaxPictureSize;
}

}  // namespace

int main(int argc, char** argv)
{
    ToolArguments arguments;
    if (const int status = ReadArguments(kTool, argc, argv, arguments); status >= 0)
        return status;
    if (arguments.operands.size() != 2 || !arguments.values.contains('s'))
        return UsageError(kTool);
    int size = 0;
    if (!ReadSize(arguments.values['s'], size))
        return CommandLineError(kTool, "the size must be a whole number from 1 to 2048, not '" +
                                           arguments.values['s'] + "'");
    LoadedPoints input;
    std::string error;
    if (!LoadPoints(arguments.operands[0].c_str(), input, error))
        return Fail(kTool.program, error);
    const RgbaImage image = PointView(size).Render(input.points);
    const auto write = [&image](std::FILE* stream) {
        return WritePng(image.pixels.data(), image.width, image.height, stream);
    };
    return WriteOutput(arguments.operands[1].c_str(), OutputWay::kInPlace, input.allowed, write,
                       error)
               ? 0
               : Fail(kTool.program, error);
}
