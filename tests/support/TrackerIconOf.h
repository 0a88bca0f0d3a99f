// TrackerIconOf.h: the file manager's icon of an entry, read back from a bitmap as tests
// compare it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/Bitmap.h"
#include "platform/Entry.h"
#include "platform/NodeInfo.h"
#include "platform/linux/icon/MappedIcon.h"

// The icon GetTrackerIcon gives the entry at `path`, through a bitmap with rows of
// `bytes_per_row` (wider than the icon, so that the stride is followed), and its status.
inline MappedIcon TrackerIconOf(const std::string& path, status_t* status,
                                int32 bytes_per_row = 40)
{
    entry_ref ref;
    EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
    BBitmap bitmap(BRect(0, 0, 31, 31), 0, B_CMAP8, bytes_per_row);
    *status = BNodeInfo::GetTrackerIcon(&ref, &bitmap, B_LARGE_ICON);
    MappedIcon icon;
    const auto* bits = static_cast<const uint8*>(bitmap.Bits());
    for (int i = 0; i < 32 * 32; ++i)
        icon[i] = bits[bytes_per_row * (i / 32) + i % 32];
    return icon;
}
