// SvgBench.cpp: what drawing an SVG out of the process costs. A 48 px icon of gradients
// and paths, drawn by the helper as a theme icon (32 px) and as a thumbnail (its own 48
// px), next to the same drawing with gdk-pixbuf in this process: the difference is the
// helper's start, paid once per theme icon (they are kept) and once per SVG thumbnail.
#include <benchmark/benchmark.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <string>

#include "platform/linux/icon/SvgDrawing.h"

namespace {

const std::string kIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48' viewBox='0 0 48 48'>"
    "<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'>"
    "<stop offset='0' stop-color='#8ff0a4'/><stop offset='1' stop-color='#26a269'/></linearGradient></defs>"
    "<rect x='4' y='6' width='40' height='36' rx='4' fill='url(#g)' stroke='#1c6b46' stroke-width='2'/>"
    "<path d='M10 30 L18 20 L26 28 L32 22 L40 32 Z' fill='#ffffff' fill-opacity='0.8'/>"
    "<circle cx='34' cy='14' r='4' fill='#f6d32d'/></svg>\n";

void BM_InThisProcess(benchmark::State& state)
{
    for (auto _ : state) {
        const GObjectPtr<GInputStream> stream(
            g_memory_input_stream_new_from_data(kIcon.data(), gssize(kIcon.size()), nullptr));
        const GObjectPtr<GdkPixbuf> picture(
            gdk_pixbuf_new_from_stream_at_scale(stream.get(), 32, 32, TRUE, nullptr, nullptr));
        benchmark::DoNotOptimize(picture.get());
    }
}
BENCHMARK(BM_InThisProcess)->Unit(benchmark::kMillisecond);

// By the helper, sized as a theme icon (0) or as a thumbnail (1).
void BM_ByTheHelper(benchmark::State& state)
{
    const SvgFit fit = state.range(0) == 0 ? SvgFit::kIcon : SvgFit::kThumbnail;
    for (auto _ : state) {
        GObjectPtr<GdkPixbuf> picture;
        status_t drawn = B_OK;
        if (DrawSvg(kIcon, fit, "svg", &picture, &drawn) != B_OK || drawn != B_OK)
            state.SkipWithError("the helper drew nothing");
        benchmark::DoNotOptimize(picture.get());
    }
}
BENCHMARK(BM_ByTheHelper)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
