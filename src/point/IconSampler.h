// IconSampler.h: turns a 32 x 32 indexed icon into its point lines, tracing every pixel.
#pragma once

#include <cstdint>
#include <cstdio>

#include "point/Color.h"
#include "point/PointFormat.h"
#include "point/PointWriter.h"

// Reads the 32 x 32 palette indices at `bits`, rows `bytes_per_row` (32 or more) apart,
// and writes one point per pixel in raster order through `writer`. The trace goes to
// `trace`: the stride line, then for each pixel its two lines, before its point line.
void SampleIcon(const std::uint8_t* bits, std::int32_t bytes_per_row,
                const rgb_color* colours_8bit, PointWriter& writer, std::FILE* trace);
