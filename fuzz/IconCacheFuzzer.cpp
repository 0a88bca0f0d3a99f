// IconCacheFuzzer.cpp: libFuzzer target for the check of an icon theme's cache, a file
// anyone who can write the theme's folder may have written. Whatever the check accepts is
// then read as GTK reads a cache, following every offset without a look, by a reader of
// this file's own: a byte it would read outside the file, or a chain of icons it would
// follow for ever, stops the run as a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/linux/icon/IconCache.h"

namespace {

// A reader of the cache's bytes that aborts at the first byte outside them.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    void ReadAll() const
    {
        const std::uint32_t hash = U32(4);
        const std::uint32_t folders = U32(8);
        U16(0);  // the version
        U16(2);
        const std::uint32_t folder_count = U32(folders);
        for (std::uint32_t i = 0; i < folder_count; ++i)
            String(U32(folders + 4 + 4 * std::uint64_t(i)));
        const std::uint32_t buckets = U32(hash);
        for (std::uint32_t b = 0; b < buckets; ++b)
            Chain(U32(hash + 4 + 4 * std::uint64_t(b)), folders);
    }

private:
    static constexpr std::uint32_t kNone = 0xffffffff;

    unsigned char Byte(std::uint64_t offset) const
    {
        if (offset >= bytes_.size())
            std::abort();  // a read outside the file the check let through
        return static_cast<unsigned char>(bytes_[offset]);
    }
    std::uint32_t U16(std::uint64_t offset) const
    {
        return std::uint32_t(Byte(offset)) << 8 | Byte(offset + 1);
    }
    std::uint32_t U32(std::uint64_t offset) const
    {
        return U16(offset) << 16 | U16(offset + 2);
    }
    void String(std::uint64_t offset) const
    {
        while (Byte(offset) != 0)
            ++offset;
    }
    // `count` bytes from `offset`: their first and last.
    void Span(std::uint64_t offset, std::uint64_t count) const
    {
        if (count == 0)
            return;
        Byte(offset);
        Byte(offset + count - 1);
    }

    void Chain(std::uint32_t icon, std::uint32_t folders) const
    {
        // A chain longer than the file has icons comes back on itself: GTK would loop.
        for (std::uint64_t steps = 0; icon != kNone; ++steps) {
            if (steps > bytes_.size())
                std::abort();
            String(U32(icon + std::uint64_t(4)));
            Images(U32(icon + std::uint64_t(8)), folders);
            icon = U32(icon);
        }
    }

    void Images(std::uint32_t list, std::uint32_t folders) const
    {
        const std::uint32_t count = U32(list);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t image = list + 4 + 8 * std::uint64_t(i);
            String(U32(folders + 4 + 4 * std::uint64_t(U16(image))));  // its folder's name
            U16(image + 2);
            if (const std::uint32_t data = U32(image + 4); data != 0)
                ImageData(data);
        }
    }

    void ImageData(std::uint32_t data) const
    {
        if (const std::uint32_t pixels = U32(data); pixels != 0 && U32(pixels) == 0) {
            const std::uint64_t pixdata = pixels + std::uint64_t(8);
            Span(pixdata, U32(pixels + std::uint64_t(4)));  // as much as it says it holds
            Span(pixdata, U32(pixdata + 4));                // and as the GdkPixdata says
            const std::uint64_t stride = U32(pixdata + 12);
            U32(pixdata + 8);  // its type
            U32(pixdata + 16);  // its width
            Span(pixdata + 24, stride * U32(pixdata + 20));  // its rows
        }
        if (const std::uint32_t meta = U32(data + std::uint64_t(4)); meta != 0)
            MetaData(meta);
    }

    void MetaData(std::uint32_t meta) const
    {
        if (const std::uint32_t rectangle = U32(meta); rectangle != 0)
            Span(rectangle, 8);
        if (const std::uint32_t points = U32(meta + std::uint64_t(4)); points != 0)
            Span(points + std::uint64_t(4), 4 * std::uint64_t(U32(points)));
        if (const std::uint32_t names = U32(meta + std::uint64_t(8)); names != 0) {
            const std::uint32_t count = U32(names);
            for (std::uint32_t i = 0; i < count; ++i) {
                String(U32(names + 4 + 8 * std::uint64_t(i)));
                String(U32(names + 8 + 8 * std::uint64_t(i)));
            }
        }
    }

    std::string_view bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (IsWellFormedIconCache(bytes))
        Reader(bytes).ReadAll();
    return 0;
}
