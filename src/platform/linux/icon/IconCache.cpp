// IconCache.cpp: a bounds-checked walk through an icon-theme.cache.
//
// The layout, all numbers big-endian, offsets from the start of the file:
//   header:      u16 major (1), u16 minor (0), u32 hash table, u32 folder list
//   hash table:  u32 bucket count, then a u32 per bucket: its first icon, or 0xffffffff
//   icon:        u32 next icon in the bucket (or 0xffffffff), u32 name, u32 image list
//   image list:  u32 count, then per image u16 folder index, u16 flags, u32 image data (0: none)
//   image data:  u32 pixel data (0: none), u32 meta data (0: none)
//   pixel data:  u32 kind (0: a GdkPixdata), u32 length, then that many bytes; a GdkPixdata
//                is "GdkP", u32 length, u32 type, u32 row stride, u32 width, u32 height, pixels
//   meta data:   u32 text rectangle (4 x u16), u32 attach points (u32 count, then u16 x, u16 y
//                each), u32 display names (u32 count, then u32 language, u32 name each); 0: none
//   folder list: u32 count, then a u32 per folder: its name
// Names are NUL-terminated strings.
#include "platform/linux/icon/IconCache.h"

#include <cstdint>
#include <unordered_set>

namespace {

constexpr std::uint32_t kNone = 0xffffffff;
// A GdkPixdata: its header, and its type's fields.
constexpr std::uint32_t kPixdataHeader = 24;
constexpr std::uint32_t kPixdataRaw = 0x01000000, kPixdataEightBits = 0x00010000;
constexpr std::uint32_t kPixdataRgb = 1, kPixdataRgba = 2;

class Walker {
public:
    explicit Walker(std::string_view bytes) : bytes_(bytes) {}

    bool Whole()
    {
        std::uint32_t version = 0, hash = 0, folders = 0;
        if (!U32(0, &version) || version != 0x00010000 || !U32(4, &hash) || !U32(8, &folders))
            return false;
        std::uint32_t folder_count = 0;
        if (!FolderList(folders, &folder_count))
            return false;
        std::uint32_t buckets = 0;
        if (!U32(hash, &buckets) || !Fits(hash + std::uint64_t(4), std::uint64_t(buckets) * 4))
            return false;
        for (std::uint32_t b = 0; b < buckets; ++b) {
            std::uint32_t icon = 0;
            if (!U32(hash + 4 + std::uint64_t(b) * 4, &icon) || !Chain(icon, folder_count))
                return false;
        }
        return true;
    }

private:
    bool Fits(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

    // A u32 at a 4-byte aligned offset within the file.
    bool U32(std::uint64_t offset, std::uint32_t* value) const
    {
        if (offset % 4 != 0 || !Fits(offset, 4))
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + offset);
        *value = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
        return true;
    }

    bool U16(std::uint64_t offset, std::uint32_t* value) const
    {
        if (offset % 2 != 0 || !Fits(offset, 2))
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + offset);
        *value = std::uint32_t(p[0]) << 8 | p[1];
        return true;
    }

    bool String(std::uint64_t offset) const
    {
        return offset < bytes_.size() && bytes_.find('\0', offset) != std::string_view::npos;
    }

    // The u32 at `offset` names a string.
    bool StringAt(std::uint64_t offset) const
    {
        std::uint32_t string = 0;
        return U32(offset, &string) && String(string);
    }

    bool FolderList(std::uint32_t offset, std::uint32_t* count) const
    {
        if (!U32(offset, count) || !Fits(offset + std::uint64_t(4), std::uint64_t(*count) * 4))
            return false;
        for (std::uint32_t i = 0; i < *count; ++i)
            if (!StringAt(offset + 4 + std::uint64_t(i) * 4))
                return false;
        return true;
    }

    // The icons of one bucket, each seen once: a chain that comes back is a loop.
    bool Chain(std::uint32_t icon, std::uint32_t folder_count)
    {
        while (icon != kNone) {
            if (!seen_.insert(icon).second)
                return false;
            std::uint32_t next = 0, images = 0;
            if (!U32(icon, &next) || !StringAt(icon + std::uint64_t(4)) ||
                !U32(icon + std::uint64_t(8), &images) || !ImageList(images, folder_count))
                return false;
            icon = next;
        }
        return true;
    }

    bool ImageList(std::uint32_t offset, std::uint32_t folder_count) const
    {
        std::uint32_t count = 0;
        if (!U32(offset, &count) || !Fits(offset + std::uint64_t(4), std::uint64_t(count) * 8))
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t image = offset + 4 + std::uint64_t(i) * 8;
            std::uint32_t folder = 0, data = 0;
            if (!U16(image, &folder) || folder >= folder_count || !U32(image + 4, &data))
                return false;
            if (data != 0 && !ImageData(data))
                return false;
        }
        return true;
    }

    bool ImageData(std::uint32_t offset) const
    {
        std::uint32_t pixels = 0, meta = 0;
        if (!U32(offset, &pixels) || !U32(offset + std::uint64_t(4), &meta))
            return false;
        return (pixels == 0 || PixelData(pixels)) && (meta == 0 || MetaData(meta));
    }

    bool PixelData(std::uint32_t offset) const
    {
        std::uint32_t kind = 0, length = 0;
        if (!U32(offset, &kind) || kind != 0 || !U32(offset + std::uint64_t(4), &length) ||
            !Fits(offset + std::uint64_t(8), length) || length < kPixdataHeader)
            return false;
        const std::uint64_t pixdata = offset + std::uint64_t(8);
        std::uint32_t magic = 0, own_length = 0, type = 0, stride = 0, width = 0, height = 0;
        if (!U32(pixdata, &magic) || magic != 0x47646b50 || !U32(pixdata + 4, &own_length) ||
            own_length > length || own_length < kPixdataHeader || !U32(pixdata + 8, &type) ||
            !U32(pixdata + 12, &stride) || !U32(pixdata + 16, &width) ||
            !U32(pixdata + 20, &height))
            return false;
        const std::uint32_t channels = (type & 0xff) == kPixdataRgb ? 3 : (type & 0xff) == kPixdataRgba ? 4 : 0;
        const bool raw_bytes = (type & ~std::uint32_t(0xff)) == (kPixdataRaw | kPixdataEightBits);
        return raw_bytes && channels != 0 && width != 0 && height != 0 &&
               std::uint64_t(width) * channels <= stride &&
               std::uint64_t(stride) * height <= own_length - std::uint64_t(kPixdataHeader);
    }

    bool MetaData(std::uint32_t offset) const
    {
        std::uint32_t rectangle = 0, points = 0, names = 0;
        if (!U32(offset, &rectangle) || !U32(offset + std::uint64_t(4), &points) ||
            !U32(offset + std::uint64_t(8), &names))
            return false;
        if (rectangle != 0 && (rectangle % 2 != 0 || !Fits(rectangle, 8)))
            return false;
        std::uint32_t count = 0;
        if (points != 0 && (!U32(points, &count) || !Fits(points + std::uint64_t(4), std::uint64_t(count) * 4)))
            return false;
        if (names == 0)
            return true;
        if (!U32(names, &count) || !Fits(names + std::uint64_t(4), std::uint64_t(count) * 8))
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t pair = names + 4 + std::uint64_t(i) * 8;
            if (!StringAt(pair) || !StringAt(pair + 4))
                return false;
        }
        return true;
    }

    std::string_view bytes_;
    std::unordered_set<std::uint32_t> seen_;
};

}  // namespace

bool IsWellFormedIconCache(std::string_view bytes)
{
    return Walker(bytes).Whole();
}
