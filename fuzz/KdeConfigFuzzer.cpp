// KdeConfigFuzzer.cpp: libFuzzer target for reading KDE's configuration files (kdeglobals,
// a folder's .directory, a desktop file), which anyone may write into a shared folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/icon/KdeConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& [group, key] : {std::pair{"Icons", "Theme"}, std::pair{"Desktop Entry", "Icon"}}) {
        const auto value = KdeConfigValue(text, group, key);
        // Escapes only ever shorten a value: it is never longer than what was read.
        if (value && value->size() > size)
            __builtin_trap();
    }
    return 0;
}
