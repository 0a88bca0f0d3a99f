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
// icon's edge, at most kIconSize) and sets
// `*picture` to it. `*drawn` is how the drawing ended: B_OK with the picture; the status
// of ETIMEDOUT for a helper killed past its wall time or stopped by its processor time
// limit; the status of EFBIG for a thumbnail refused for its size; the status of the
// loader's error (LoadError.h) for bytes it made no picture of, B_IO_ERROR for a helper
// that ended otherwise (a crash, an answer out of shape). Returns the status of what
// failed to start or follow the helper (a missing helper is B_ENTRY_NOT_FOUND), else
// B_OK. Nothing the helper writes on its standard error reaches this process's.
status_t DrawSvg(const std::string& bytes, SvgFit fit, const char* format,
                 GObjectPtr<GdkPixbuf>* picture, status_t* drawn, int icon_size = kIconSize);

// The seam for tests: start the program at `path` instead of the helper (an empty path
// for the helper again).
void UseSvgHelper(const std::string& path);
