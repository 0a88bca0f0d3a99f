// IconSize.h: the edge, in pixels, of every icon the program converts (square icons).
#pragma once

inline constexpr int kIconSize = 32;
