// PointView.h: draws a file's points as seen from above the front, three-quarters on.
#pragma once

#include <cstdint>
#include <vector>

#include "point/PointFileReader.h"

// Sides a picture may have, in pixels.
inline constexpr int kMinPictureSize = 1;
inline constexpr int kMaxPictureSize = 2048;

// Rows of width x 4 bytes: red, green, blue and alpha, not premultiplied.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Where a point lands: x to the right and y down, in pixels; depth grows towards the
// viewer.
struct ViewPoint {
    double x;
    double y;
    double depth;
};

// The pixels a point's square covers: columns [left, left + side), rows [top, top + side),
// before clipping to the picture.
struct PixelSquare {
    int left;
    int top;
    int side;
};

// One fixed view of the unit cube, fitted to a square picture. The icon's plane (x
// right, y down) faces the viewer; z, the point's alpha, brings it forward, so the
// icon's opaque points stand in front and its transparent ones lie on the back plane.
class PointView {
public:
    // `size` from kMinPictureSize to kMaxPictureSize.
    explicit PointView(int size);

    ViewPoint Project(const Point& point) const;
    // Each point is a filled square this many pixels wide, centred where it lands.
    int SquareSide() const { return square_side_; }
    PixelSquare SquareOf(const Point& point) const;

    // The points with z above 0, far ones first, on a transparent picture.
    RgbaImage Render(const PointCloud& points) const;

private:
    void DrawSquare(const Point& point, RgbaImage& image) const;

    int size_;
    double scale_ = 0;
    double offset_x_ = 0;
    double offset_y_ = 0;
    int square_side_ = 1;
};
