// ExpectedConversion.h: the point file and trace a conversion of an entry must give: the
// platform's icon for it, put through the printf oracle.
#pragma once

#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/InterfaceDefs.h"
#include "platform/NodeInfo.h"
#include "support/Reference.h"

inline ReferenceOutput ExpectedConversion(const std::string& path)
{
    entry_ref ref;
    EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
    BBitmap icon(BRect(0, 0, 31, 31), 0, B_CMAP8);
    EXPECT_EQ(BNodeInfo::GetTrackerIcon(&ref, &icon, B_LARGE_ICON), B_OK) << path;
    return ReferenceConversion(static_cast<const uint8*>(icon.Bits()), icon.BytesPerRow(),
                               system_colors()->color_list);
}
