// quessel-ply.cpp: the entry point of the exporter from point files to PLY point clouds.
#include <cstring>

#include "PointTool.h"
#include "point/PlyWriter.h"

namespace {

// Turns one point file into ASCII PLY text. The arguments are read first, the points are loaded
// next, and the whole text is built in memory before the output name goes to WriteOutput, so a bad
// command line or input ends the run before that. The write step is a lambda that reports a short
// write as a status.
constexpr ToolInfo kTool = {
    "quessel-ply",
    "quessel-ply INPUT [OUTPUT.ply]",
    "Exports the point file INPUT, a path or a URI, as an ASCII PLY point cloud into\n"
    "OUTPUT.ply, or beside it as INPUT.ply. Put -- before a name that begins with -.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n",
    "",
};

}  // namespace

int main(int argc, char** argv)
{
    ToolArguments arguments;
    if (const int status = ReadArguments(kTool, argc, argv, arguments); status >= 0)
        return status;
    const std::vector<std::string>& operands = arguments.operands;
    if (operands.empty() || operands.size() > 2)
        return UsageError(kTool);
    LoadedPoints input;
    std::string error;
    if (!LoadPoints(operands[0].c_str(), input, error))
        return Fail(kTool.program, error);
    // The suffix is added, not swapped in: with one operand and an input.path of "a.txt", the
    // output is "a.txt.ply".
    const std::string output = operands.size() == 2 ? operands[1] : input.path + ".ply";
    const std::string text = PlyText(input.points);
    const auto write = [&text](std::FILE* stream) {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size()
                   ? B_OK
                   : StatusFromErrno(errno);
    };
    return WriteOutput(output.c_str(), OutputWay::kReplace, input.allowed, write, error)
               ? 0
               : Fail(kTool.program, error);
}
