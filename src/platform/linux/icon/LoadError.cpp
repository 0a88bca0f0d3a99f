// LoadError.cpp: GLib's error domains and codes, mapped onto status codes.
#include "platform/linux/icon/LoadError.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

status_t StatusFromGError(const GError* error)
{
    if (error == nullptr)
        return B_IO_ERROR;
    // A code means something only within its domain, as different domains reuse the same numbers,
    // so each test below pairs the two.
    const bool file = error->domain == G_FILE_ERROR, io = error->domain == G_IO_ERROR;
    if ((file && error->code == G_FILE_ERROR_ACCES) ||
        (io && error->code == G_IO_ERROR_PERMISSION_DENIED))
        return B_PERMISSION_DENIED;
    if ((file && error->code == G_FILE_ERROR_NOENT) || (io && error->code == G_IO_ERROR_NOT_FOUND))
        return B_ENTRY_NOT_FOUND;
    if ((file && error->code == G_FILE_ERROR_NOMEM) ||
        (error->domain == GDK_PIXBUF_ERROR && error->code == GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY))
        return B_NO_MEMORY;
    // Errors of other domains end here, as do other codes of these three, such as
    // G_FILE_ERROR_ISDIR.
    return B_IO_ERROR;
}
