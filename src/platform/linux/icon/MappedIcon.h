// MappedIcon.h: an icon ready to convert: its pixels as palette indices, in rows.
#pragma once

#include <array>

#include "platform/SupportDefs.h"
#include "point/PointFormat.h"

// kIconSize x kIconSize palette indices, rows of kIconSize.
using MappedIcon = std::array<uint8, kIconSize * kIconSize>;
