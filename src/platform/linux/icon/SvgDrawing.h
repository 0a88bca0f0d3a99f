// SvgDrawing.h: vector images (SVG) drawn out of the process, by a helper bounded in time.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "platform/SupportDefs.h"
#include "platform/linux/GObjectPtr.h"
#include "point/PointFormat.h"

// Disables gdk-pixbuf's vector formats (its scalable ones, SVG) in this process, so that
// no loader here, ours or GTK's, draws one: their drawing time has no bound but the
// helper's. Called before any image is loaded; later calls do nothing.
void KeepVectorFormatsOut();

// Whether `format`, a gdk-pixbuf format's name, is one of the vector formats
// KeepVectorFormatsOut disabled (and calls it).
bool IsVectorFormat(const char* format);

enum class SvgFit { kIcon, kThumbnail };

// Draws the image `bytes` in the helper program (quessel-draw-svg) sized by `fit` (see
// SvgDrawingProtocol.h; `format` names a thumbnail's gdk-pixbuf format, `icon_size` an
// icon's edge, at most kIconSize) and sets `*picture` to it. `*drawn` is what the helper's
// answer says: B_OK with the picture; the status of EFBIG for a thumbnail refused for its
// size; the status of the loader's error (LoadError.h) for bytes it made no picture of;
// and the status of ETIMEDOUT where the wall time passed and the helper was killed for it,
// the one outcome that stands for an image drawn too long. Returns the status of what
// failed to start or follow the helper (a missing helper is B_ENTRY_NOT_FOUND), and
// B_ERROR for a helper that ended without a whole answer in its time: killed by a signal
// it was not sent here (from outside, a crash, its own limits), exited otherwise, or
// answered out of shape; a caller fails the conversion, since nothing says how the image
// would be drawn. Else B_OK. The calling thread waits for the helper's end, which the
// helper's death signal needs (it ends with that thread). Nothing the helper writes on
// its standard error reaches this process's. Safe on several threads at once.
status_t DrawSvg(const std::string& bytes, SvgFit fit, const char* format,
                 GObjectPtr<GdkPixbuf>* picture, status_t* drawn, int icon_size = kIconSize);

// The seam for tests: start the program at `path` instead of the helper (an empty path
// for the helper again).
void UseSvgHelper(const std::string& path);
