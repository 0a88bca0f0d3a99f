// SvgDrawingProtocol.h: what the SVG drawing helper and the program that starts it agree on.
#pragma once

#include <sys/resource.h>

#include <cstdint>

// The helper's first argument: how the picture is sized. As GtkIconTheme draws a vector
// icon at a forced size: fitted within the edge the second argument gives in decimal (1
// to kIconSize), keeping its aspect ratio, even when that enlarges it.
inline constexpr char kFitIcon[] = "icon";
// As a made thumbnail is decoded (ThumbnailFit.h), by the gdk-pixbuf format named in
// the second argument.
inline constexpr char kFitThumbnail[] = "thumbnail";
// Its third argument is the process ID of the program that started it, in decimal: the
// helper ends (SIGKILL) when the thread that started it does, and at once when its parent
// is no longer that program.

// Its standard input is the image's bytes, its standard output this header and, for a
// picture drawn (status B_OK), its rows packed: width x channels bytes each, 8 bits a
// channel, RGB or RGBA. Otherwise the status is the failed load's (LoadError.h), or the
// status of EFBIG for an image a thumbnail refuses for its size.
struct DrawnHeader {
    std::int32_t status;
    std::int32_t width;
    std::int32_t height;
    std::int32_t channels;
};

// The wall time a drawing may take before the program kills the helper: well above the
// few milliseconds an icon takes, and far below a bomb's minutes.
inline constexpr int kDrawingMilliseconds = 2000;
// The helper's own limits, set on itself before it reads any byte: processor time (one
// more second before the kernel kills it outright) and address space, backstops of the
// wall time limit (a drawing is held to one thread, so the processor limit never comes
// first) and of the bytes bound. Drawing a real icon or a megabyte SVG maps far less.
inline constexpr rlim_t kDrawingCpuSeconds = 3;
inline constexpr rlim_t kDrawingAddressSpace = rlim_t(1) << 30;

// Whether this is a build with a sanitizer that reserves shadow memory before main, the
// address or the thread sanitizer (GCC says so with a macro, Clang with a feature test),
// whose helper bounds its address space on top of that memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUESSEL_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUESSEL_SHADOW_MEMORY 1
#endif
#endif
#if defined(QUESSEL_SHADOW_MEMORY)
inline constexpr bool kDrawnWithShadowMemory = true;
#else
inline constexpr bool kDrawnWithShadowMemory = false;
#endif
