// quessel-ply.cpp: the entry point of the exporter from point files to PLY point clouds.
#include <cstring>

#include "PointTool.h"
#include "point/PlyWriter.h"

namespace {

constexpr char kProgram[] = "quessel-ply";

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
        return Fail(kProgram, "usage: quessel-ply INPUT [OUTPUT.ply]");
    PointCloud points;
    std::string input, error;
    if (!LoadPoints(argv[1], points, input, error))
        return Fail(kProgram, error);
    // With no OUTPUT, ".ply" is added to the whole input name, so report.trelvix gives
    // report.trelvix.ply. The name comes from `input`, which LoadPoints filled in, not from
    // argv[1].
    const std::string output = argc == 3 ? argv[2] : input + ".ply";
    const std::string text = PlyText(points);
    const auto write = [&text](std::FILE* stream) {
        // A short count means the stream failed; errno is turned into the status at once, before
        // another call can change it.
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size()
                   ? B_OK
                   : StatusFromErrno(errno);
    };
    return WriteOutput(output.c_str(), write, error) ? 0 : Fail(kProgram, error);
}
