// SPDX-License-Identifier: MIT
// The game's pictures, each drawn by code.
#pragma once

#include <array>

#include "tools/art/canvas.h"

namespace art {

Canvas title_picture();                // 313 x 177, shown at (165, 120)
std::array<Canvas, 4> board_strips();  // 440 x 84 each, numbers 1-20, 21-40, 41-60, 61-80
Canvas side_panel();                   // 184 x 97 at (452, 4)
// The push buttons, 40 x 40: PLAY, quit, coin, max-bet, erase (the file's order).
enum class Button { play, quit, coin, max_bet, erase };
Canvas button(Button which);
// The icon for the desktop, the window and the page: three balls, `clear` around them.
Canvas icon(int size);
// The page's icon for launchers that cut their own shape out of it: the balls on blue to the
// edges, inside the circle of 40% of `size` about the middle that every such shape keeps.
Canvas maskable_icon(int size);

// A keno ball with its number, `radius` pixels, centred at (cx, cy).
void keno_ball(Canvas& canvas, double cx, double cy, double radius, int number, uint8_t band);
// The name's letters, `height` pixels tall; sets `width` to the width they take.
Mask name_mask(int height, int& width);
// The name in big shaded letters, `height` pixels tall with a solid side `depth` pixels deep,
// its top at `y` and the whole centred across the canvas.
void draw_name(Canvas& canvas, int y, int height, int depth);

}  // namespace art
