// PngFile.cpp: PNG through gdk-pixbuf's built-in encoder, straight into the stream.
#include "platform/PngFile.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

namespace {

// The stream and the errno of its first failed write, which the encoder cannot carry.
struct Sink {
    std::FILE* stream;
    int error = 0;
};

gboolean WriteToSink(const gchar* data, gsize size, GError** error, gpointer data_sink)
{
    auto* sink = static_cast<Sink*>(data_sink);
    if (std::fwrite(data, 1, size, sink->stream) == size)
        return TRUE;
    sink->error = errno != 0 ? errno : EIO;
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_IO, "short write");
    return FALSE;
}

}  // namespace

status_t WritePng(const std::uint8_t* rgba, int width, int height, std::FILE* stream)
{
    if (width <= 0 || height <= 0)
        return B_BAD_VALUE;
    // The pixbuf borrows the pixels; nothing is copied.
    const std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> pixbuf(
        gdk_pixbuf_new_from_data(rgba, GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4,
                                 nullptr, nullptr),
        g_object_unref);
    Sink sink{stream};
    GError* error = nullptr;
    const bool saved =
        gdk_pixbuf_save_to_callback(pixbuf.get(), WriteToSink, &sink, "png", &error, nullptr);
    g_clear_error(&error);
    if (sink.error != 0)
        return StatusFromErrno(sink.error);
    return saved ? B_OK : B_ERROR;
}
