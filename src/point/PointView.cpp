// PointView.cpp: an orthographic view of the unit cube, its points drawn far to near.
#include "point/PointView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "point/IconSampler.h"

namespace {

// The viewer stands to the right of the front, looking down on it.
constexpr double kYaw = 30 * std::numbers::pi / 180;
constexpr double kPitch = 25 * std::numbers::pi / 180;
// How far the front plane (z = 1) stands before the back one, in icon widths.
constexpr double kDepth = 0.3;
// A point's spacing in the icon's plane: positions are column / 31.
constexpr double kGridSteps = kIconSize - 1;

struct World {
    double x, y, z;  // x right, y up, z towards the front; the cube's centre at 0
};

World ToWorld(const Point& point)
{
    const double unit = kMillionths;
    return {point.x / unit - 0.5, 0.5 - point.y / unit, (point.z / unit - 0.5) * kDepth};
}

// The world as the viewer sees it: right, up and towards the viewer.
ViewPoint Turn(const World& w)
{
    const double sin_yaw = std::sin(kYaw), cos_yaw = std::cos(kYaw);
    const double sin_pitch = std::sin(kPitch), cos_pitch = std::cos(kPitch);
    return {w.x * cos_yaw - w.z * sin_yaw,
            -w.x * sin_yaw * sin_pitch + w.y * cos_pitch - w.z * cos_yaw * sin_pitch,
            w.x * sin_yaw * cos_pitch + w.y * sin_pitch + w.z * cos_yaw * cos_pitch};
}

}  // namespace

PointView::PointView(int size)
    : size_(std::clamp(size, kMinPictureSize, kMaxPictureSize))
{
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const World w = {(corner & 1) - 0.5, (corner >> 1 & 1) - 0.5, ((corner >> 2) - 0.5) * kDepth};
        const ViewPoint v = Turn(w);
        min_x = std::min(min_x, v.x);
        max_x = std::max(max_x, v.x);
        min_y = std::min(min_y, v.y);
        max_y = std::max(max_y, v.y);
    }
    const double extent = std::max(max_x - min_x, max_y - min_y);
    square_side_ = std::max(1, int(std::ceil(size_ / extent / kGridSteps)));
    scale_ = std::max(0.0, (size_ - square_side_) / extent);
    offset_x_ = size_ / 2.0 - scale_ * (min_x + max_x) / 2;
    offset_y_ = size_ / 2.0 + scale_ * (min_y + max_y) / 2;
}

ViewPoint PointView::Project(const Point& point) const
{
    const ViewPoint v = Turn(ToWorld(point));
    return {offset_x_ + scale_ * v.x, offset_y_ - scale_ * v.y, v.depth};
}

RgbaImage PointView::Render(const PointCloud& points) const
{
    RgbaImage image{size_, size_, std::vector<std::uint8_t>(std::size_t(size_) * size_ * 4)};
    std::vector<std::pair<double, const Point*>> order;
    order.reserve(points.size());
    for (const Point& point : points)
        if (point.z > 0)
            order.emplace_back(Project(point).depth, &point);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, point] : order)
        DrawSquare(*point, image);
    return image;
}

PixelSquare PointView::SquareOf(const Point& point) const
{
    const ViewPoint at = Project(point);
    return {int(std::lround(at.x - square_side_ / 2.0)), int(std::lround(at.y - square_side_ / 2.0)),
            square_side_};
}

void PointView::DrawSquare(const Point& point, RgbaImage& image) const
{
    const PixelSquare square = SquareOf(point);
    const std::uint8_t colour[4] = {ChannelByte(point.red), ChannelByte(point.green),
                                    ChannelByte(point.blue), 255};
    for (int y = std::max(square.top, 0); y < std::min(square.top + square.side, size_); ++y) {
        std::uint8_t* row = image.pixels.data() + std::size_t(y) * size_ * 4;
        for (int x = std::max(square.left, 0); x < std::min(square.left + square.side, size_); ++x)
            std::copy(colour, colour + 4, row + std::size_t(x) * 4);
    }
}
