// SPDX-License-Identifier: MIT
// floodfill: the area around a seed, bounded by one border colour.
//
// The area is the 4-connected set of pixels around the seed that do not hold the border colour:
// pixels join it through their left, right, upper and lower neighbours only, never diagonally.
// An outline closed only by diagonal steps (8-connected) therefore still holds the fill, and
// every outline the fill must stop at has to be closed at least that way. Pixels that already
// hold the fill colour are part of the area like any other, so the fill goes through them; only
// border pixels and the edge of the screen stop it. With no border pixel on the screen the whole
// screen is filled.
//
// It works a row span at a time with an explicit stack of seeds and a bitmap of the pixels
// already filled, so it never recurses and fills the whole screen in one pass over it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/graphics.h"
#include "graphics/screen.h"

namespace {

struct Seed {
    int16_t x, y;
};

constexpr int kPixels = screen::kWidth * screen::kHeight;

// One bit a pixel: filled by the fill in progress. A row is exactly ten words.
uint64_t filled[kPixels / 64];
static_assert(screen::kWidth % 64 == 0);

bool is_filled(int x, int y) {
    int i = y * screen::kWidth + x;
    return filled[i >> 6] >> (i & 63) & 1;
}

// Marks x0..x1 of row y.
void mark_filled(int x0, int x1, int y) {
    int first = y * screen::kWidth + x0, last = y * screen::kWidth + x1;
    for (int word = first >> 6; word <= last >> 6; ++word) {
        uint64_t bits = ~0ULL;
        if (word == first >> 6) bits &= ~0ULL << (first & 63);
        if (word == last >> 6) bits &= ~0ULL >> (63 - (last & 63));
        filled[word] |= bits;
    }
}

}  // namespace

void floodfill(int x, int y, int border) {
    if (!screen::contains(x, y)) return;
    const uint8_t edge = screen::index_of(border);
    const uint8_t fill = screen::fill_index();
    if (screen::row(y)[x] == edge) return;

    // The bitmap is all clear between calls; only the rows this fill reached are cleared after.
    int top = y, bottom = y;
    static std::vector<Seed> seeds;
    seeds.clear();
    seeds.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});

    // Each span filled is a whole run of non-border pixels of its row (a run is filled once,
    // from its first seed), so a seed in a filled pixel has nothing left to do. The fill colour
    // may be the border colour itself; the filled pixels then stop later spans just where the
    // bitmap would.
    while (!seeds.empty()) {
        Seed s = seeds.back();
        seeds.pop_back();
        if (is_filled(s.x, s.y)) continue;
        uint8_t* row = screen::row(s.y);
        const void* stop = memrchr(row, edge, s.x);
        const int left = stop ? static_cast<const uint8_t*>(stop) - row + 1 : 0;
        stop = std::memchr(row + s.x, edge, screen::kWidth - s.x);
        const int right = stop ? static_cast<const uint8_t*>(stop) - row - 1 : screen::kWidth - 1;
        std::memset(row + left, fill, right - left + 1);
        mark_filled(left, right, s.y);
        top = std::min<int>(top, s.y);
        bottom = std::max<int>(bottom, s.y);

        // One seed for every run of the rows above and below that touches this span.
        for (int ny = s.y - 1; ny <= s.y + 1; ny += 2) {
            if (ny < 0 || ny >= screen::kHeight) continue;
            const uint8_t* next = screen::row(ny);
            int nx = left;
            while (nx <= right) {
                if (next[nx] == edge) {
                    ++nx;
                    continue;
                }
                if (!is_filled(nx, ny))
                    seeds.push_back({static_cast<int16_t>(nx), static_cast<int16_t>(ny)});
                stop = std::memchr(next + nx, edge, right - nx + 1);
                nx = stop ? static_cast<const uint8_t*>(stop) - next + 1 : right + 1;
            }
        }
    }
    std::memset(filled + top * screen::kWidth / 64, 0,
                (bottom - top + 1) * screen::kWidth / 64 * sizeof filled[0]);
    host::video_changed();
}
