// SPDX-License-Identifier: MIT
// The default 8 x 8 font of outtextxy. Internal to graphics/.
#pragma once

#include <cstdint>

extern const uint8_t font8x8[256][8];
