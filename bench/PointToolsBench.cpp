// PointToolsBench.cpp: the steps of one thumbnail and one PLY export, in process: parsing a
// point file, drawing it at 128 and 256 pixels, encoding the PNG, and making the PLY text.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/PngFile.h"
#include "point/PlyWriter.h"
#include "point/PointView.h"
#include "support/PointFileSample.h"

namespace {

// A folder-like icon: a filled shape of many colours on transparent.
const std::string& SampleText()
{
    static const std::string text = [] {
        SampleIcon icon = RectangleIcon(2, 6, 30, 28, 1);
        for (std::size_t i = 0; i < icon.size(); ++i)
            icon[i] = icon[i] == 0 ? 0 : std::uint8_t(1 + i % 255);
        return SamplePointFile(icon);
    }();
    return text;
}

PointCloud SampleCloud()
{
    PointCloud points;
    ReadPointFile(SampleText(), points);
    return points;
}

void BM_ParsePointFile(benchmark::State& state)
{
    PointCloud points;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPointFile(SampleText(), points));
}
BENCHMARK(BM_ParsePointFile);

void BM_RenderView(benchmark::State& state)
{
    const PointCloud points = SampleCloud();
    const PointView view(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(view.Render(points));
}
BENCHMARK(BM_RenderView)->Arg(128)->Arg(256);

// Into /dev/null: the encoder's cost, not the disk's.
void BM_EncodePng(benchmark::State& state)
{
    const RgbaImage image = PointView(int(state.range(0))).Render(SampleCloud());
    std::FILE* null = std::fopen("/dev/null", "wb");
    for (auto _ : state)
        WritePng(image.pixels.data(), image.width, image.height, null);
    std::fclose(null);
}
BENCHMARK(BM_EncodePng)->Arg(128)->Arg(256);

void BM_PlyText(benchmark::State& state)
{
    const PointCloud points = SampleCloud();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlyText(points));
}
BENCHMARK(BM_PlyText);

}  // namespace
