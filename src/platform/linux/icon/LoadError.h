// LoadError.h: the status of a GLib, GIO or gdk-pixbuf error met while reading what
// decides an icon.
#pragma once

#include <glib.h>

#include "platform/SupportDefs.h"

// B_PERMISSION_DENIED, B_ENTRY_NOT_FOUND or B_NO_MEMORY where the error says so,
// otherwise (and for no error at all) B_IO_ERROR.
status_t StatusFromGError(const GError* error);
