// PlyWriter.h: a file's points as an ASCII PLY point cloud, for MeshLab, CloudCompare and Blender.
#pragma once

#include <string>

#include "point/PointFileReader.h"

// The PLY text of the points with z above 0, in file order: x, y flipped (1 - y, so the
// icon's top row is at the top) and z as floats written shortest and exact, then red,
// green and blue as bytes, rounded. Plain decimals, the same bytes in every locale.
std::string PlyText(const PointCloud& points);
