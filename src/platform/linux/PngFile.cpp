// PngFile.cpp: PNG through gdk-pixbuf's built-in encoder, straight into the stream.
#include "platform/PngFile.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

namespace {

gboolean WriteToStream(const gchar* data, gsize size, GError** error, gpointer stream)
{
    if (std::fwrite(data, 1, size, static_cast<std::FILE*>(stream)) == size)
        return TRUE;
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
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save_to_callback(pixbuf.get(), WriteToStream, stream, "png",
                                                   &error, nullptr);
    const bool stream_failed = error != nullptr && error->domain == G_FILE_ERROR;
    g_clear_error(&error);
    if (saved)
        return B_OK;
    return stream_failed ? B_IO_ERROR : B_ERROR;
}
