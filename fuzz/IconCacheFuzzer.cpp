// IconCacheFuzzer.cpp: libFuzzer target for the check of an icon theme's cache, a file
// anyone who can write the theme's folder may have written.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/icon/IconCache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IsWellFormedIconCache(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
