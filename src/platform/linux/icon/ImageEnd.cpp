// ImageEnd.cpp: walks PNG chunks and JPEG segments to the image's end marker.
#include "platform/linux/icon/ImageEnd.h"

#include <cstdint>

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::string_view kJpegStart("\xff\xd8", 2);

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

// Each chunk: length, type, data, CRC; the last is IEND.
bool PngReachesEnd(std::string_view bytes)
{
    for (std::size_t at = kPngSignature.size(); bytes.size() - at >= 12;) {
        const std::uint64_t end = at + 12 + std::uint64_t(BigEndian(bytes, at, 4));
        if (end > bytes.size())
            return false;
        if (bytes.substr(at + 4, 4) == "IEND")
            return true;
        at = std::size_t(end);
    }
    return false;
}

// Past a scan's entropy-coded data, to the next marker: a 0xff followed by neither a
// stuffed zero nor a restart marker.
std::size_t PastScan(std::string_view bytes, std::size_t at)
{
    while ((at = bytes.find('\xff', at)) != std::string_view::npos && at + 1 < bytes.size()) {
        const std::uint8_t next = std::uint8_t(bytes[at + 1]);
        if (next != 0 && (next < 0xd0 || next > 0xd7))
            return at;
        at += 2;
    }
    return bytes.size();
}

// Markers, each 0xff (maybe repeated) and a code; most begin a segment with its length;
// a start of scan is followed by entropy-coded data; the end of image closes the file.
bool JpegReachesEnd(std::string_view bytes)
{
    std::size_t at = kJpegStart.size();
    while (at < bytes.size() && bytes[at] == '\xff') {
        while (at < bytes.size() && bytes[at] == '\xff')
            ++at;
        if (at == bytes.size())
            return false;
        const std::uint8_t marker = std::uint8_t(bytes[at++]);
        if (marker == 0xd9)
            return true;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue;
        // A length that runs past the end, or into the segment's own length, ends the walk.
        if (bytes.size() - at < 2)
            return false;
        at += BigEndian(bytes, at, 2);
        if (marker == 0xda)
            at = PastScan(bytes, at);
    }
    return false;
}

}  // namespace

bool ReachesImageEnd(std::string_view bytes)
{
    if (bytes.substr(0, kPngSignature.size()) == kPngSignature)
        return PngReachesEnd(bytes);
    if (bytes.substr(0, kJpegStart.size()) == kJpegStart)
        return JpegReachesEnd(bytes);
    return true;
}
