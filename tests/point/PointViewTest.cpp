// Tests of the view of a point file: its size, its direction, what is drawn and in which order.
#include "point/PointView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// With z at 0 a point is not drawn, so this one fills the unused places of a cloud.
constexpr Point kNothing{};

// Rows follow one another without padding, 4 bytes a pixel with alpha last. x and y are not
// checked, and the pointer is valid only as long as the image's pixels are.
const std::uint8_t* PixelAt(const RgbaImage& image, int x, int y)
{
    return image.pixels.data() + (std::size_t(y) * image.width + x) * 4;
}

int Opaque(const RgbaImage& image)
{
    int count = 0;
    // Starts at the first alpha byte and adds 1 for each that is exactly 255; a partly transparent
    // pixel does not count.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        count += image.pixels[i] == 255;
    return count;
}

PointCloud Cloud(std::initializer_list<Point> visible)
{
    // The given points take the first places and the rest stay undrawn. There must be no more of
    // them than the cloud holds, as std::copy does not check.
    PointCloud points;
    points.fill(kNothing);
    std::copy(visible.begin(), visible.end(), points.begin());
    return points;
}

TEST(PointView, TransparentPointsLeaveATransparentPictureOfTheAskedSize)
{
    for (const int size : {1, 16, 128, 256, kMaxPictureSize}) {
        PointCloud points = Cloud({});
        // The points are white and spread over the whole icon, so z = 0 is what keeps them out of
        // the picture. The step 32258 is 1 / 31 in millionths; 31 steps reach 999998.
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = {std::uint32_t(i % 32) * 32258, std::uint32_t(i / 32) * 32258, 0,
                         kMillionths, kMillionths, kMillionths};
        const RgbaImage image = PointView(size).Render(points);
        EXPECT_EQ(image.width, size);
        EXPECT_EQ(image.height, size);
        ASSERT_EQ(image.pixels.size(), std::size_t(size) * size * 4);
        EXPECT_EQ(Opaque(image), 0) << size;
    }
}

TEST(PointView, SeenFromAboveAndRightOfTheFront)
{
    const PointView view(128);
    // The two points of each comparison below differ in one coordinate, so each tests one axis.
    // Picture y grows downwards, and a greater depth is nearer.
    const Point top_front{kMillionths / 2, 0, kMillionths, 0, 0, 0};
    const Point bottom_front{kMillionths / 2, kMillionths, kMillionths, 0, 0, 0};
    const Point top_back{kMillionths / 2, 0, 1, 0, 0, 0};
    const Point left_front{0, kMillionths / 2, kMillionths, 0, 0, 0};
    const Point right_front{kMillionths, kMillionths / 2, kMillionths, 0, 0, 0};
    // The icon's top row is at the top, its left column on the left.
    EXPECT_LT(view.Project(top_front).y, view.Project(bottom_front).y);
    EXPECT_LT(view.Project(left_front).x, view.Project(right_front).x);
    // The front stands before the back; seen from above and to the right, it lies lower
    // and further left.
    EXPECT_GT(view.Project(top_front).depth, view.Project(top_back).depth);
    EXPECT_GT(view.Project(top_front).y, view.Project(top_back).y);
    EXPECT_LT(view.Project(top_front).x, view.Project(top_back).x);
    // Three-quarters on: the icon's right side is nearer than its left.
    EXPECT_GT(view.Project(right_front).depth, view.Project(left_front).depth);
}

TEST(PointView, EveryCornerOfTheCubeIsDrawnWhole)
{
    for (const int size : {16, 128, 256}) {
        const PointView view(size);
        const int side = view.SquareSide();
        for (int corner = 0; corner < 8; ++corner) {
            // The bits of corner pick x, y and z: 5 is binary 101, so right, top and front. The
            // back has z = 1, since 0 would leave the point undrawn.
            const Point point{corner & 1 ? kMillionths : 0, corner & 2 ? kMillionths : 0,
                              corner & 4 ? kMillionths : 1, kMillionths, 0, 0};
            const RgbaImage image = view.Render(Cloud({point}));
            // A square cut off by the picture's edge would cover fewer pixels.
            EXPECT_EQ(Opaque(image), side * side) << "size " << size << ", corner " << corner;
        }
    }
}

TEST(PointView, SquaresFillTheIconWithoutGaps)
{
    PointCloud points = Cloud({});
    // Multiplying before dividing puts the last column and row at exactly 1000000, and 31 *
    // 1000000 still fits in 32 bits.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {std::uint32_t(i % 32) * kMillionths / 31,
                     std::uint32_t(i / 32) * kMillionths / 31, kMillionths, 0, kMillionths, 0};
    for (const int size : {128, 256}) {
        const PointView view(size);
        const RgbaImage image = view.Render(points);
        // Every pixel between the centres of the icon's four corner points is covered.
        for (int row = 0; row < 31; ++row) {
            for (int step = 0; step < 8; ++step) {
                const double t = step / 8.0, u = row / 31.0;
                // a and b are the projected ends of one row, and t moves in eighths along the line
                // between them, which probes 248 positions for each size.
                const ViewPoint a = view.Project({0, std::uint32_t(u * kMillionths), kMillionths, 0, 0, 0});
                const ViewPoint b =
                    view.Project({kMillionths, std::uint32_t(u * kMillionths), kMillionths, 0, 0, 0});
                const int x = int(std::lround(a.x + t * (b.x - a.x)));
                const int y = int(std::lround(a.y + t * (b.y - a.y)));
                EXPECT_EQ(PixelAt(image, x, y)[3], 255) << size << ": " << x << ", " << y;
            }
        }
    }
}

TEST(PointView, NearPointsHideFarOnesWhateverTheirOrder)
{
    const Point near{kMillionths / 2, kMillionths / 2, kMillionths, kMillionths, 0, 0};
    // The two points are only 0.02 apart in z, and red against blue tells which of them the pixel
    // shows.
    const Point far{kMillionths / 2, kMillionths / 2, kMillionths - 20000, 0, 0, kMillionths};
    const PointView view(128);
    const ViewPoint at = view.Project(near);
    for (const PointCloud& points : {Cloud({near, far}), Cloud({far, near})}) {
        const RgbaImage image = view.Render(points);
        // Rounding down gives the pixel that contains the near point's projected centre.
        const std::uint8_t* pixel = PixelAt(image, int(std::floor(at.x)), int(std::floor(at.y)));
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[2], 0);
        EXPECT_EQ(pixel[3], 255);
    }
}

}  // namespace
