// ImageEnd.h: whether a PNG or JPEG file runs to its image's end, which gdk-pixbuf's
// loaders do not check: they give a cut-off PNG or JPEG as a picture, its rest filled in.
#pragma once

#include <string_view>

// False for PNG bytes that end before the IEND chunk and JPEG bytes that end before the
// end-of-image marker, or whose chunks or segments do not fit; true for anything else,
// whose loader judges it (what follows the end, such as a video after a motion photo's
// JPEG, is not looked at).
bool ReachesImageEnd(std::string_view bytes);
