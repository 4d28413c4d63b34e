// SPDX-License-Identifier: MIT
// The window's icon: window_icon_size squared colour indices of the default palette, row by row
// from the top left; 16 is no colour, where what lies behind the icon shows. The art maker draws it at build time (window_icon.cpp in the build tree);
// only the program links it.
#pragma once

#include <cstdint>

namespace host {

extern const int window_icon_size;
extern const uint8_t window_icon[];

}  // namespace host
