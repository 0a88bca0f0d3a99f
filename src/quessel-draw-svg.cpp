// quessel-draw-svg: draws one untrusted vector image (SVG) for quessel, in a process of its
// own that quessel kills past its time (platform/linux/icon/SvgDrawing.h). Not for users:
// `quessel-draw-svg icon|thumbnail FORMAT PARENT`, the image's bytes on standard input, the
// picture on standard output (platform/linux/icon/SvgDrawingProtocol.h).
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/icon/ImageBounds.h"
#include "platform/linux/icon/LoadError.h"
#include "platform/linux/icon/SvgDrawingProtocol.h"
#include "platform/linux/icon/ThumbnailFit.h"
#include "point/PointFormat.h"

namespace {

// The address space the helper may have: the drawing's bound. A sanitizer's shadow memory
// (kDrawnWithShadowMemory), terabytes reserved before main, is far over any such bound, so
// there the bound comes on top of what is mapped already, twice over for the sanitizer's
// own bookkeeping of what the drawing allocates; unbounded where the size mapped cannot be
// read.
rlim_t AddressSpace()
{
    if (!kDrawnWithShadowMemory)
        return kDrawingAddressSpace;
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    unsigned long long pages = 0;
    const bool read = statm != nullptr && std::fscanf(statm, "%llu", &pages) == 1;
    if (statm != nullptr)
        std::fclose(statm);
    if (!read)
        return RLIM_INFINITY;
    return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + 2 * kDrawingAddressSpace;
}

// Limits set before any untrusted byte is read. librsvg draws some filters on a pool of
// threads, one a processor: held to one, a drawing costs one processor at most and its
// processor time follows its wall time.
void Limit()
{
    setenv("RAYON_NUM_THREADS", "1", 1);
    const rlimit cpu{kDrawingCpuSeconds, kDrawingCpuSeconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    const rlimit memory{AddressSpace(), AddressSpace()};
    setrlimit(RLIMIT_AS, &memory);
}

// The whole of standard input, at most the vector byte bound; false past it or on failure.
bool ReadInput(std::string& bytes)
{
    char block[65536];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        bytes.append(block, std::size_t(got));
        if (std::int64_t(bytes.size()) > kMaxVectorBytes)
            return false;
    }
}

bool Written(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = write(STDOUT_FILENO, bytes + done, size - done);
        if (wrote < 0 && errno != EINTR)
            return false;
        done += std::size_t(std::max<ssize_t>(wrote, 0));
    }
    return true;
}

// The answer: the status, and the picture's rows when it was drawn.
bool Answered(status_t status, GdkPixbuf* picture)
{
    DrawnHeader header{status, 0, 0, 0};
    if (status != B_OK)
        return Written(&header, sizeof header);
    header.width = gdk_pixbuf_get_width(picture);
    header.height = gdk_pixbuf_get_height(picture);
    header.channels = gdk_pixbuf_get_n_channels(picture);
    if (gdk_pixbuf_get_bits_per_sample(picture) != 8 || !Written(&header, sizeof header))
        return false;
    const guchar* pixels = gdk_pixbuf_read_pixels(picture);
    const std::size_t row = std::size_t(header.width) * std::size_t(header.channels);
    const std::size_t stride = std::size_t(gdk_pixbuf_get_rowstride(picture));
    for (int y = 0; y < header.height; ++y)
        if (!Written(pixels + std::size_t(y) * stride, row))
            return false;
    return true;
}

// As GtkIconTheme loads a vector icon at a forced size: from a stream, the format guessed
// from the bytes, fitted within `edge`.
status_t DrawnIcon(const std::string& bytes, int edge, GObjectPtr<GdkPixbuf>* picture)
{
    const GObjectPtr<GInputStream> stream(
        g_memory_input_stream_new_from_data(bytes.data(), gssize(bytes.size()), nullptr));
    GError* failure = nullptr;
    picture->reset(gdk_pixbuf_new_from_stream_at_scale(stream.get(), edge, edge, TRUE,
                                                       nullptr, &failure));
    const GErrorPtr error(failure);
    return *picture ? B_OK : StatusFromGError(error.get());
}

// As a made thumbnail is decoded: by the named format, fitted (ThumbnailFit.h) and turned
// upright.
status_t DrawnThumbnail(const std::string& bytes, const char* format, GObjectPtr<GdkPixbuf>* picture)
{
    GError* failure = nullptr;
    const GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(format, &failure));
    if (!loader) {
        const GErrorPtr error(failure);
        return StatusFromGError(error.get());
    }
    ThumbnailLimits limits;
    const bool& refused = limits.refused;
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(FitThumbnail), &limits);
    const auto* data = reinterpret_cast<const guchar*>(bytes.data());
    const bool fed = gdk_pixbuf_loader_write(loader.get(), data, bytes.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader.get(), &failure);
    const GErrorPtr error(failure);
    if (refused)
        return StatusFromErrno(EFBIG);
    GdkPixbuf* read = fed && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    if (read == nullptr)
        return StatusFromGError(error.get());
    picture->reset(gdk_pixbuf_apply_embedded_orientation(read));
    return *picture ? B_OK : B_NO_MEMORY;
}

// Ends this process with the thread that started it: a helper of a killed quessel would
// otherwise draw on until its own limits stop it. A parent gone before the death signal
// was asked for (the helper is then another process's child) ends it at once.
void EndWithParent(const char* parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (std::to_string(getppid()) != parent)
        raise(SIGKILL);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    EndWithParent(argv[3]);
    Limit();
    std::string bytes;
    if (!ReadInput(bytes))
        return 2;
    GObjectPtr<GdkPixbuf> picture;
    const bool icon = std::strcmp(argv[1], kFitIcon) == 0;
    const int edge = icon ? std::atoi(argv[2]) : 0;
    if (icon && (edge < 1 || edge > kIconSize))
        return 2;
    const status_t status =
        icon ? DrawnIcon(bytes, edge, &picture) : DrawnThumbnail(bytes, argv[2], &picture);
    return Answered(status, picture.get()) ? 0 : 1;
}
