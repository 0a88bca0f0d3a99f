// MakeSeeds.cpp: writes valid point files into a folder, the fuzzer's first corpus: icons
// of a few shapes, written as quessel writes them, with LF and with CRLF line ends.
#include <cstdio>
#include <string>

#include "support/PointFileSample.h"

namespace {

bool Write(const std::string& path, const std::string& text)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return out != nullptr && std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 1;
    }
    const SampleIcon icons[] = {SampleIcon{}, RectangleIcon(0, 0, 32, 32, 255),
                                RectangleIcon(4, 6, 28, 27, 3), RectangleIcon(31, 0, 32, 1, 128)};
    for (std::size_t i = 0; i < std::size(icons); ++i) {
        const std::string stem = std::string(argv[1]) + "/icon" + std::to_string(i);
        const std::string text = SamplePointFile(icons[i]);
        if (!Write(stem + ".trelvix", text) || !Write(stem + "-crlf.trelvix", WithCrlf(text)))
            return 1;
    }
    return 0;
}
