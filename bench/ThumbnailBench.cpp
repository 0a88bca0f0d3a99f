// ThumbnailBench.cpp: converting 300 photos (2400 x 1600 JPEGs of varied content, made here
// once) in one process, trace to /dev/null, with and without their thumbnails in the shared
// cache, next to decoding the same images at reduced size with gdk-pixbuf alone: the limit.
#include <benchmark/benchmark.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "BatchSupport.h"
#include "point/PointFormat.h"
#include "support/Pictures.h"
#include "support/TempDir.h"
#include "support/ThumbnailCache.h"

namespace {

constexpr int kPhotos = 300;

// The photos, and a thumbnail cache of this process's own (GLib reads XDG_CACHE_HOME once,
// so it is set before anything asks).
struct Photos {
    TempDir cache;
    TempDir dir;
    std::vector<std::string> paths;

    Photos()
    {
        setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
        for (int i = 0; i < kPhotos; ++i) {
            paths.push_back(dir / ("photo-" + std::to_string(i) + ".jpg"));
            const GObjectPtr<GdkPixbuf> photo = Photo(2400, 1600, std::uint32_t(i));
            gdk_pixbuf_save(photo.get(), paths.back().c_str(), "jpeg", nullptr, "quality", "90", nullptr);
        }
    }

    // Each photo's thumbnail in the cache, at the cache's normal size, as a thumbnailer makes it.
    void CacheThumbnails() const
    {
        for (const std::string& path : paths) {
            const GObjectPtr<GdkPixbuf> thumbnail(
                gdk_pixbuf_new_from_file_at_scale(path.c_str(), 128, 128, TRUE, nullptr));
            CacheThumbnail(kNormalThumbnails, path, thumbnail.get());
        }
    }

    void ForgetThumbnails() const { std::filesystem::remove_all(cache / "thumbnails"); }
};

const Photos& ThePhotos()
{
    static const Photos photos;
    return photos;
}

// Converts the photos, with their thumbnails in the cache (argument 1) or without (0).
void BM_ConvertPhotos(benchmark::State& state)
{
    const Photos& photos = ThePhotos();
    if (state.range(0) != 0)
        photos.CacheThumbnails();
    TraceTo quiet("/dev/null");
    for (auto _ : state)
        ConvertEach(photos.paths);
    PerEntry(state, kPhotos);
    photos.ForgetThumbnails();
}
BENCHMARK(BM_ConvertPhotos)
    ->ArgName("cached_thumbnails")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Fits the image within the icon's edge as it is decoded.
void FitIcon(GdkPixbufLoader* loader, int width, int height, gpointer)
{
    const int edge = std::max(width, height);
    gdk_pixbuf_loader_set_size(loader, std::max(1, width * kIconSize / edge),
                               std::max(1, height * kIconSize / edge));
}

// The limit: each file read whole and handed to one gdk-pixbuf loader in one piece, decoding
// at the icon's size (gdk_pixbuf_new_from_file_at_scale, which reads in small blocks, is
// slower).
void BM_DecodeAtIconSize(benchmark::State& state)
{
    const Photos& photos = ThePhotos();
    for (auto _ : state) {
        for (const std::string& path : photos.paths) {
            gchar* bytes = nullptr;
            gsize size = 0;
            g_file_get_contents(path.c_str(), &bytes, &size, nullptr);
            const GChars owned(bytes);
            const GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
            g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(FitIcon), nullptr);
            gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes), size, nullptr);
            gdk_pixbuf_loader_close(loader.get(), nullptr);
            benchmark::DoNotOptimize(gdk_pixbuf_loader_get_pixbuf(loader.get()));
        }
    }
    PerEntry(state, kPhotos);
}
BENCHMARK(BM_DecodeAtIconSize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
