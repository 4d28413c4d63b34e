// The window's icon: colour indices of the default palette, row by row from the top left. The
// art maker draws it at build time (window_icon.cpp in the build tree); only the program links it.
#pragma once

#include <cstdint>

namespace host {

constexpr int kWindowIconSize = 64;
extern const uint8_t window_icon[kWindowIconSize * kWindowIconSize];

}  // namespace host
