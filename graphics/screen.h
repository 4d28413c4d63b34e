// SPDX-License-Identifier: MIT
// What the drawing files of the graphics library share: the screen in video memory and the
// drawing state that setcolor and setfillstyle leave for later calls. Internal to graphics/.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace screen {

constexpr int kWidth = host::kScreenWidth;
constexpr int kHeight = host::kScreenHeight;

inline bool contains(long long x, long long y) {
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
}

inline uint8_t* row(int y) {
    return host::video_memory() + y * kWidth;
}

// The card keeps four bit planes, so only the low four bits of a colour reach a pixel.
inline uint8_t index_of(int colour) {
    return static_cast<uint8_t>(colour & 15);
}

// setcolor's colour, for line and outtextxy.
int draw_colour();
// The colour floodfill writes, from setfillstyle's pattern and colour.
uint8_t fill_index();

}  // namespace screen
