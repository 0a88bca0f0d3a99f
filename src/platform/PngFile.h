// PngFile.h: encodes an RGBA picture as PNG with alpha.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/SupportDefs.h"

// Writes the `width` x `height` picture at `rgba` (rows of width x 4 bytes, not
// premultiplied) to `stream` as a PNG. B_BAD_VALUE for an empty picture, the status of
// the errno of a write the stream refused, B_ERROR when the encoder fails.
status_t WritePng(const std::uint8_t* rgba, int width, int height, std::FILE* stream);
