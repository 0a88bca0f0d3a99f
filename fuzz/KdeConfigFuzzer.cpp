// KdeConfigFuzzer.cpp: libFuzzer target for reading KDE's configuration files (kdeglobals,
// a folder's .directory, a desktop file), which anyone may write into a shared folder,
// and the view's colour read from kdeglobals.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/linux/icon/KdeConfig.h"
#include "platform/linux/icon/ViewBackground.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& [group, key] : {std::pair{"Icons", "Theme"}, std::pair{"Desktop Entry", "Icon"}}) {
        const auto value = KdeConfigValue(text, group, key);
        // Escapes only ever shorten a value: it is never longer than what was read.
        if (value && value->size() > size)
            __builtin_trap();
    }
    // A colour read back from its plain form is the same colour.
    const auto view = KdeConfigValue(text, "Colors:View", "BackgroundNormal");
    if (const auto colour = view ? KdeColour(*view) : std::nullopt) {
        char plain[16];
        std::snprintf(plain, sizeof plain, "%d,%d,%d", colour->red, colour->green, colour->blue);
        if (KdeColour(plain) != colour)
            __builtin_trap();
    }
    return 0;
}
