// SPDX-License-Identifier: MIT
// The test picture the window probe draws: 16 colour bands crossing, so that every colour shows
// and no two neighbouring blocks match.
#pragma once

#include <cstdint>

inline uint8_t probe_pattern(int x, int y) {
    return static_cast<uint8_t>((x / 40 + y / 30 * 3) % 16);
}

// The 16 colours as the window shows them: the default palette as a VGA gives it.
constexpr uint32_t kProbeColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
