// SPDX-License-Identifier: MIT
// The test picture the window probe draws: 16 colour bands crossing, so that every colour shows
// and no two neighbouring blocks match.
#pragma once

#include <cstdint>

inline uint8_t probe_pattern(int x, int y) {
    return static_cast<uint8_t>((x / 40 + y / 30 * 3) % 16);
}
