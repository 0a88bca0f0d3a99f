// PngFile.cpp: PNG through libpng, straight into the stream. Not gdk-pixbuf: its start
// (the type system, the loader list) and its encoder's filter search cost more than the
// rest of a thumbnail.
#include "platform/PngFile.h"

#include <png.h>

#include <cerrno>

namespace {

// The stream and the errno of its first failed write, which libpng cannot carry.
struct Sink {
    std::FILE* stream;
    int error;
};

void WriteToSink(png_structp png, png_bytep data, png_size_t size)
{
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, size, sink->stream) != size) {
        sink->error = errno != 0 ? errno : EIO;
        png_error(png, "write");
    }
}

void FlushSink(png_structp) {}

// libpng reports its errors by jumping back to EncodeRows; nothing is printed.
[[noreturn]] void Refuse(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Holds nothing with a destructor, since libpng's errors arrive by longjmp.
bool EncodeRows(png_structp png, png_infop info, const std::uint8_t* rgba, int width, int height)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // One filter for every row, rather than libpng's search of all five per row: "up"
    // suits squares, whose rows repeat. A fast deflate level: a picture is mostly runs
    // of transparent pixels, and the slower levels take three times as long to make it
    // half as small (1.5 KB rather than 3 KB at 256 pixels).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba + std::size_t(y) * std::size_t(width) * 4);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

status_t WritePng(const std::uint8_t* rgba, int width, int height, std::FILE* stream)
{
    if (width <= 0 || height <= 0)
        return B_BAD_VALUE;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Refuse, IgnoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return B_NO_MEMORY;
    }
    Sink sink{stream, 0};
    png_set_write_fn(png, &sink, WriteToSink, FlushSink);
    const bool encoded = EncodeRows(png, info, rgba, width, height);
    png_destroy_write_struct(&png, &info);
    if (sink.error != 0)
        return StatusFromErrno(sink.error);
    return encoded ? B_OK : B_ERROR;
}
