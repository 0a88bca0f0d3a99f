// PointFileFuzzer.cpp: libFuzzer target for the point file parser, and for the view and the
// PLY text of every file it accepts.
#include <cstddef>
#include <cstdint>

#include "point/PlyWriter.h"
#include "point/PointFileReader.h"
#include "point/PointView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PointCloud points;
    const PointFileError error =
        ReadPointFile({reinterpret_cast<const char*>(data), size}, points);
    if (error) {
        if (error.Describe().empty() || error.Describe().find('\n') != std::string::npos)
            __builtin_trap();
        return 0;
    }
    for (const Point& point : points)
        for (const std::uint32_t value :
             {point.x, point.y, point.z, point.red, point.green, point.blue})
            if (value > kMillionths)
                __builtin_trap();
    const RgbaImage image = PointView(48).Render(points);
    if (image.pixels.size() != 48 * 48 * 4 || PlyText(points).empty())
        __builtin_trap();
    return 0;
}
