// Pictures.h: images made by tests: pictures of two coloured halves saved as PNG or JPEG,
// and a valid PNG whose size is anything its header says.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/linux/GObjectPtr.h"

// A picture whose left half (width / 2 columns) is `left` and the rest `right`, colours as
// 0xRRGGBB, without alpha.
inline GObjectPtr<GdkPixbuf> Halves(int width, int height, guint32 left, guint32 right)
{
    GObjectPtr<GdkPixbuf> picture(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
    gdk_pixbuf_fill(picture.get(), right << 8 | 0xff);
    if (width >= 2) {
        const GObjectPtr<GdkPixbuf> half(gdk_pixbuf_new_subpixbuf(picture.get(), 0, 0, width / 2, height));
        gdk_pixbuf_fill(half.get(), left << 8 | 0xff);
    }
    return picture;
}

namespace pictures_detail {

// The next of a sequence of numbers fixed by its start.
inline std::uint32_t Next(std::uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

inline guchar Channel(guint32 rgb, int shift, int scale_256, int grain)
{
    return guchar(std::clamp(int(rgb >> shift & 0xff) * scale_256 / 256 + grain, 0, 255));
}

}  // namespace pictures_detail

// A photo-like picture whose content `seed` chooses: a sky and land of a wavy horizon in
// gradients, some discs, and a fine grain, so that it compresses as a photograph does.
inline GObjectPtr<GdkPixbuf> Photo(int width, int height, std::uint32_t seed)
{
    using pictures_detail::Channel;
    using pictures_detail::Next;
    std::uint32_t state = seed * 2654435761u + 12345;
    const guint32 sky = Next(state), land = Next(state);
    std::vector<int> horizon(std::size_t(width), 0);
    const double wave = 0.002 + (Next(state) % 100) * 0.0002, phase = Next(state) % 628 / 100.0;
    for (int x = 0; x < width; ++x)
        horizon[std::size_t(x)] = int(height * (0.5 + 0.15 * std::sin(x * wave + phase)));
    struct Disc {
        int x, y, radius;
        guint32 rgb;
    } discs[6];
    for (Disc& disc : discs)
        disc = {int(Next(state) % std::uint32_t(width)), int(Next(state) % std::uint32_t(height)),
                int(10 + Next(state) % std::uint32_t(height / 6)), Next(state)};

    GObjectPtr<GdkPixbuf> picture(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
    guchar* pixels = gdk_pixbuf_get_pixels(picture.get());
    const int stride = gdk_pixbuf_get_rowstride(picture.get());
    for (int y = 0; y < height; ++y) {
        guchar* pixel = pixels + std::ptrdiff_t(stride) * y;
        for (int x = 0; x < width; ++x, pixel += 3) {
            guint32 rgb = y < horizon[std::size_t(x)] ? sky : land;
            int light = 128 + 128 * (y < horizon[std::size_t(x)] ? y : height - y) / height;
            for (const Disc& disc : discs) {
                const int dx = x - disc.x, dy = y - disc.y;
                if (dx * dx + dy * dy < disc.radius * disc.radius) {
                    rgb = disc.rgb;
                    light = 256 - 64 * dx / disc.radius;
                }
            }
            const int grain = int(Next(state) >> 12 & 15) - 7;
            pixel[0] = Channel(rgb, 16, light, grain);
            pixel[1] = Channel(rgb, 8, light, grain);
            pixel[2] = Channel(rgb, 0, light, grain);
        }
    }
    return picture;
}

// Saves as "png" or "jpeg" (at the best quality, so flat colours stay flat).
inline bool SavePicture(GdkPixbuf* picture, const std::string& path, const char* type)
{
    if (std::string(type) == "jpeg")
        return gdk_pixbuf_save(picture, path.c_str(), type, nullptr, "quality", "100", nullptr);
    return gdk_pixbuf_save(picture, path.c_str(), type, nullptr, nullptr);
}

namespace pictures_detail {

inline void Put32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char(value >> shift & 0xff);
}

inline void Chunk(std::ofstream& out, const char* type, const std::string& data)
{
    std::string chunk;
    Put32(chunk, std::uint32_t(data.size()));
    chunk += std::string(type, 4) + data;
    const auto* body = reinterpret_cast<const Bytef*>(chunk.data() + 4);
    Put32(chunk, std::uint32_t(crc32(0, body, uInt(chunk.size() - 4))));
    out << chunk;
}

}  // namespace pictures_detail

// A whole, valid black PNG of `width` x `height` pixels at one bit a pixel: a small file
// (some 200 KB for 20,000 x 20,000) that decodes to three or four bytes a pixel.
inline bool WriteBlackPng(const std::string& path, std::uint32_t width, std::uint32_t height)
{
    using pictures_detail::Chunk;
    using pictures_detail::Put32;
    std::ofstream out(path, std::ios::binary);
    out << "\x89PNG\r\n\x1a\n";
    std::string header;
    Put32(header, width);
    Put32(header, height);
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
    Chunk(out, "IHDR", header);

    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    std::string row(1 + (width + 7) / 8, '\0'), compressed, block(1 << 16, '\0');
    for (std::uint32_t y = 0; y < height; ++y) {
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = uInt(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(block.data());
            stream.avail_out = uInt(block.size());
            deflate(&stream, flush);
            compressed.append(block.data(), block.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    Chunk(out, "IDAT", compressed);
    Chunk(out, "IEND", "");
    return bool(out.flush());
}
