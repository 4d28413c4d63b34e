// SPDX-License-Identifier: MIT
// outtextxy in the default 8 x 8 font. Only the glyphs' set pixels are written, in the current
// colour; everything between them stays as it was, so drawing a text again in the background
// colour takes it away exactly. Characters run 8 pixels apart to the right of (x, y), the
// top-left corner, and are cut at the edges of the screen.
#include "graphics/font8x8.h"
#include "graphics/graphics.h"
#include "graphics/screen.h"

void outtextxy(int x, int y, const char* text) {
    if (text == nullptr) return;
    const uint8_t index = screen::index_of(screen::draw_colour());
    bool drawn = false;
    for (long long left = x; *text != '\0' && left < screen::kWidth; ++text, left += 8) {
        if (left + 8 <= 0) continue;
        const uint8_t* glyph = font8x8[static_cast<unsigned char>(*text)];
        if (left + 8 <= screen::kWidth && left >= 0 && y >= 0 && y + 8 <= screen::kHeight) {
            // Wholly on screen, the usual case: only the set bits are visited.
            for (int r = 0; r < 8; ++r) {
                uint8_t* p = screen::row(y + r) + left;
                for (unsigned bits = glyph[r]; bits != 0; bits &= bits - 1) {
                    p[7 - __builtin_ctz(bits)] = index;
                    drawn = true;
                }
            }
            continue;
        }
        for (int r = 0; r < 8; ++r) {
            long long py = static_cast<long long>(y) + r;
            if (py < 0 || py >= screen::kHeight || glyph[r] == 0) continue;
            uint8_t* row = screen::row(static_cast<int>(py));
            for (int c = 0; c < 8; ++c) {
                long long px = left + c;
                if ((glyph[r] & (0x80 >> c)) && px >= 0 && px < screen::kWidth) {
                    row[px] = index;
                    drawn = true;
                }
            }
        }
    }
    if (drawn) host::video_changed();
}
