// XSettingsFuzzer.cpp: libFuzzer target for reading the serialised settings another X
// client publishes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/icon/XSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view settings(reinterpret_cast<const char*>(data), size);
    const auto value = FindXSetting(settings, "Net/IconThemeName");
    // A value is always a piece of what was read, never more.
    if (value && value->size() > size)
        __builtin_trap();
    return 0;
}
