// Tests of the end check for PNG and JPEG files: every cut is found, whole files pass.
#include "platform/linux/icon/ImageEnd.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Pictures.h"

namespace {

std::string Encoded(const char* type)
{
    const GObjectPtr<GdkPixbuf> photo = Photo(48, 32, 7);
    gchar* data = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(photo.get(), &data, &size, type, nullptr, nullptr));
    const GChars owned(data);
    return std::string(data, size);
}

TEST(ImageEndTest, EveryCutOfAPngOrJpegIsFound)
{
    // Shorter than its signature, a file is of no known format and left to the loaders.
    const struct {
        const char* type;
        std::size_t signature;
    } formats[] = {{"png", 8}, {"jpeg", 2}};
    for (const auto& format : formats) {
        const std::string whole = Encoded(format.type);
        ASSERT_GT(whole.size(), 100u) << format.type;
        EXPECT_TRUE(ReachesImageEnd(whole)) << format.type;
        EXPECT_TRUE(ReachesImageEnd(whole + "trailing data")) << format.type;
        for (std::size_t size = 0; size < whole.size(); ++size)
            EXPECT_EQ(ReachesImageEnd(std::string_view(whole).substr(0, size)),
                      size < format.signature)
                << format.type << " cut at " << size;
    }
}

TEST(ImageEndTest, EndMarkersInsideSegmentsOrPastTheEndDoNotCount)
{
    const std::string jpeg = Encoded("jpeg");
    // A segment holding a whole small image (as an Exif thumbnail does), then the cut.
    const std::string exif = std::string("\xff\xe1\x00\x0a" "Exif\xff\xd8\xff\xd9", 12);
    const std::string with_exif = jpeg.substr(0, 2) + exif + jpeg.substr(2);
    EXPECT_TRUE(ReachesImageEnd(with_exif));
    EXPECT_FALSE(ReachesImageEnd(with_exif.substr(0, with_exif.size() / 2)));
    // A chunk or segment whose length runs past the file.
    const std::string png = Encoded("png");
    std::string long_chunk = png;
    long_chunk[8] = '\x7f';  // the IHDR chunk's length
    EXPECT_FALSE(ReachesImageEnd(long_chunk));
    std::string long_segment = with_exif;
    long_segment[4] = '\x7f';  // the Exif segment's length
    EXPECT_FALSE(ReachesImageEnd(long_segment));
}

TEST(ImageEndTest, ScansRunToTheirNextMarker)
{
    // Made-up JPEG streams: the scans' data hold stuffed 0xff bytes and restart markers;
    // a second scan follows a table, as in a progressive JPEG; fill bytes before the end.
    const std::string start("\xff\xd8", 2), scan("\xff\xda\x00\x02", 4);
    const std::string data("\x12\xff\x00\x34\xff\xd0\x56\xff\xd7\x78", 10);
    const std::string table("\xff\xc4\x00\x04\xff\xd9", 6);  // holds an end marker's bytes
    const std::string end("\xff\xff\xd9", 3);
    const std::string jpeg = start + scan + data + table + scan + data + end;
    EXPECT_TRUE(ReachesImageEnd(jpeg));
    for (std::size_t size = 2; size < jpeg.size(); ++size)
        EXPECT_FALSE(ReachesImageEnd(std::string_view(jpeg).substr(0, size))) << "cut at " << size;
}

// TEM (0xff 0x01), like the restart markers, stands alone: no length follows it.
TEST(ImageEndTest, ATemMarkerHasNoSegment)
{
    const std::string start("\xff\xd8", 2), tem("\xff\x01", 2);
    const std::string table("\xff\xc4\x00\x04\x00\x00", 6), end("\xff\xd9", 2);
    for (const std::string& jpeg : {start + tem + table + end, start + table + tem + end}) {
        EXPECT_TRUE(ReachesImageEnd(jpeg));
        for (std::size_t size = 2; size < jpeg.size(); ++size)
            EXPECT_FALSE(ReachesImageEnd(std::string_view(jpeg).substr(0, size))) << "cut at " << size;
    }
}

TEST(ImageEndTest, OtherFormatsAreLeftToTheirLoaders)
{
    for (const char* bytes : {"", "G", "GIF89a", "BM", "<svg"})
        EXPECT_TRUE(ReachesImageEnd(bytes)) << bytes;
}

}  // namespace
