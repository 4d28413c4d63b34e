// The EGA palette: a colour value 0..63 in a palette register (bits: 0 blue, 1 green, 2 red,
// 3 secondary blue, 4 secondary green, 5 secondary red) and the registers' default contents.
#pragma once

#include <cstdint>

namespace host {

constexpr uint8_t kDefaultPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// 0x00RRGGBB of an EGA colour value 0..63.
uint32_t ega_rgb(int ega_colour);

}  // namespace host
