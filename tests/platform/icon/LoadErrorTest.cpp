// Tests of the status an error of GLib's, GIO's or gdk-pixbuf's gives an icon that fails to
// load.
#include "platform/linux/icon/LoadError.h"

#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include "platform/linux/GObjectPtr.h"

namespace {

TEST(LoadErrorTest, EachErrorHasItsStatus)
{
    // Codes are unique only within their domain, so each row needs both: code 1 is
    // G_IO_ERROR_NOT_FOUND in one domain and GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY in another, with
    // different statuses expected.
    const struct {
        GQuark domain;
        int code;
        status_t status;
    } cases[] = {
        {G_FILE_ERROR, G_FILE_ERROR_ACCES, B_PERMISSION_DENIED},
        {G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, B_PERMISSION_DENIED},
        {G_FILE_ERROR, G_FILE_ERROR_NOENT, B_ENTRY_NOT_FOUND},
        {G_IO_ERROR, G_IO_ERROR_NOT_FOUND, B_ENTRY_NOT_FOUND},
        {G_FILE_ERROR, G_FILE_ERROR_NOMEM, B_NO_MEMORY},
        {GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, B_NO_MEMORY},
        {G_FILE_ERROR, G_FILE_ERROR_IO, B_IO_ERROR},
        {G_IO_ERROR, G_IO_ERROR_FAILED, B_IO_ERROR},
        {GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, B_IO_ERROR},
        {GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_UNKNOWN_TYPE, B_IO_ERROR},
    };
    for (const auto& c : cases) {
        // Every error carries the same message, so only domain and code can tell the rows apart;
        // the pointer owns the error for one pass of the loop.
        const GErrorPtr error(g_error_new_literal(c.domain, c.code, "x"));
        EXPECT_EQ(StatusFromGError(error.get()), c.status)
            << g_quark_to_string(c.domain) << " " << c.code;
    }
    // A null error, a failure that left no details, must still give a failing status, never B_OK.
    EXPECT_EQ(StatusFromGError(nullptr), B_IO_ERROR);
}

}  // namespace
