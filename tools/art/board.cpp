// SPDX-License-Identifier: MIT
// The board strips: 80 framed cells, each number in big white figures ringed with black. The
// game floods a figure's inside from the fill points of BOARD.H (side-by-side neighbours only,
// up to black), so every figure is closed by a black ring that touches it on all eight sides,
// and each figure is placed so that its fill points fall well inside its stroke.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

#include "BOARD.H"
#include "tools/art/art.h"

namespace art {
namespace {

constexpr int kFigureHeight = 26;
// The fill points of a row lie this many rows below the figures' top: inside their top stroke.
constexpr int kFillRow = 2;

// Figures 0 to 9, '#' white.
const char* const kFigure[10][kFigureHeight] = {
    {"....######....", "..##########..", ".############.", ".############.", "#####....#####",
     "####......####", "####......####", "####......####", "####......####", "####......####",
     "####......####", "####......####", "####......####", "####......####", "####......####",
     "####......####", "####......####", "####......####", "####......####", "####......####",
     "####......####", "#####....#####", ".############.", ".############.", "..##########..",
     "....######...."},
    {"....#####", "...######", "..#######", ".###.####", "###..####", "##...####", ".....####",
     ".....####", ".....####", ".....####", ".....####", ".....####", ".....####", ".....####",
     ".....####", ".....####", ".....####", ".....####", ".....####", ".....####", ".....####",
     ".....####", ".....####", ".....####", ".....####", ".....####"},
    {"....######....", "..##########..", ".############.", ".############.", "#####....#####",
     "####......####", "####......####", "..........####", ".........#####", "........######",
     ".......######.", "......######..", ".....######...", "....######....", "...######.....",
     "..######......", ".######.......", "######........", "#####.........", "####..........",
     "####..........", "####..........", "##############", "##############", "##############",
     "##############"},
    {"....######....", "..##########..", ".############.", ".############.", "#####....#####",
     "####......####", "..........####", "..........####", "..........####", "..........####",
     ".........#####", ".....########.", ".....#######..", ".....#######..", ".....########.",
     ".........#####", "..........####", "..........####", "..........####", "..........####",
     "####......####", "#####....#####", ".############.", ".############.", "..##########..",
     "....######...."},
    {"####.....####.", "####.....####.", "####.....####.", "####.....####.", "####.....####.",
     "####.....####.", "####.....####.", "####.....####.", "####.....####.", "####.....####.",
     "####.....####.", "####.....####.", "####.....####.", "####.....####.", "####.....####.",
     "####.....####.", "##############", "##############", "##############", "##############",
     ".........####.", ".........####.", ".........####.", ".........####.", ".........####.",
     ".........####."},
    {"##############", "##############", "##############", "##############", "####..........",
     "####..........", "####..........", "####..........", "##########....", "############..",
     "#############.", "##############", "..........####", "..........####", "..........####",
     "..........####", "..........####", "..........####", "..........####", "..........####",
     "####......####", "#####....#####", ".############.", ".############.", "..##########..",
     "....######...."},
    {"....######....", "..##########..", ".############.", ".############.", "#####....#####",
     "####......####", "####..........", "####..........", "####..........", "##########....",
     "############..", "#############.", "##############", "#####....#####", "####......####",
     "####......####", "####......####", "####......####", "####......####", "####......####",
     "####......####", "#####....#####", ".############.", ".############.", "..##########..",
     "....######...."},
    {"##############", "##############", "##############", "##############", ".........#####",
     ".........#####", "........#####.", "........#####.", "........#####.", "........#####.",
     ".......#####..", ".......#####..", ".......#####..", "......#####...", "......#####...",
     "......#####...", "......#####...", ".....#####....", ".....#####....", ".....#####....",
     "....#####.....", "....#####.....", "....#####.....", "....#####.....", "...#####......",
     "...#####......"},
    {"....######....", "..##########..", ".############.", ".############.", "#####....#####",
     "####......####", "####......####", "####......####", "#####....#####", ".############.",
     "..##########..", "..##########..", ".############.", "#####....#####", "####......####",
     "####......####", "####......####", "####......####", "####......####", "####......####",
     "####......####", "#####....#####", ".############.", ".############.", "..##########..",
     "....######...."},
    {},  // 9 is 6 turned upside down
};

struct Figure {
    int width = 0;
    bool on[kFigureHeight][16] = {};
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < kFigureHeight && on[y][x];
    }
    // A fill point in column x of the fill row is well inside: white with white on all 4 sides.
    bool holds(int x) const {
        return at(x, kFillRow) && at(x - 1, kFillRow) && at(x + 1, kFillRow) &&
               at(x, kFillRow - 1) && at(x, kFillRow + 1);
    }
};

const Figure& figure(int digit) {
    static Figure figures[10];
    static bool made = false;
    if (!made) {
        for (int d = 0; d < 9; ++d) {
            figures[d].width = static_cast<int>(std::strlen(kFigure[d][0]));
            for (int y = 0; y < kFigureHeight; ++y)
                for (int x = 0; x < figures[d].width; ++x)
                    figures[d].on[y][x] = kFigure[d][y][x] == '#';
        }
        figures[9].width = figures[6].width;
        for (int y = 0; y < kFigureHeight; ++y)
            for (int x = 0; x < figures[9].width; ++x)
                figures[9].on[y][x] =
                    figures[6].on[kFigureHeight - 1 - y][figures[9].width - 1 - x];
        made = true;
    }
    return figures[digit];
}

struct Placement {
    int left[2] = {0, 0};  // screen x of each figure's first column
    int top = 0;
};

// Where the figures of number n go: each fill point well inside its figure, the figures and their
// black rings inside the click box, and between the two figures at least one pixel of the cell
// between the rings; of those, the placement closest to the middle of the box with an even gap.
std::optional<Placement> place(int n) {
    const boardcell& cell = board[n - 1];
    int digits[2] = {n >= 10 ? n / 10 : n % 10, n % 10};
    int fill_x[2] = {cell.jo, cell.lo};
    int count = n >= 10 ? 2 : 1;
    double centre = (cell.left + cell.right) / 2.0;
    std::optional<Placement> best;
    double best_score = 1e9;
    auto candidates = [&](int i) {
        std::vector<int> lefts;
        const Figure& f = figure(digits[i]);
        for (int col = 0; col < f.width; ++col)
            if (f.holds(col)) {
                int left = fill_x[i] - col;
                if (left - 1 >= cell.left && left + f.width <= cell.right) lefts.push_back(left);
            }
        return lefts;
    };
    std::vector<int> first = candidates(0);
    std::vector<int> second = count == 2 ? candidates(1) : std::vector<int>{0};
    for (int a : first)
        for (int b : second) {
            int right = a + figure(digits[0]).width - 1;
            double score;
            if (count == 2) {
                int gap = b - (right + 1);
                if (gap < 3) continue;
                right = b + figure(digits[1]).width - 1;
                score = 2 * std::abs((a + right) / 2.0 - centre) + std::abs(gap - 4);
            } else {
                score = std::abs((a + right) / 2.0 - centre);
            }
            if (score < best_score) {
                best_score = score;
                best = Placement{{a, b}, cell.ko - kFillRow};
            }
        }
    return best;
}

}  // namespace

std::array<Canvas, 4> board_strips() {
    // Drawn in screen coordinates, then cut into the four strips.
    Canvas screen(640, 480, red);
    const int left = 8, top = 7, right = 447, bottom = 342;
    screen.fill(left, top, right, bottom, blue);
    screen.box(left, top, right, bottom, black);
    for (int n = 1; n <= 80; ++n) {
        const boardcell& cell = board[n - 1];
        screen.box(cell.left - 2, cell.top - 2, cell.right + 2, cell.bottom + 2, black);
        screen.bevel(cell.left - 1, cell.top - 1, cell.right + 1, cell.bottom + 1, 1, dark_grey,
                     light_cyan);
        screen.fill(cell.left, cell.top, cell.right, cell.bottom, black);
        std::optional<Placement> at = place(n);
        if (!at) {
            std::cerr << "lumora-art: no place in its cell for the figures of number " << n
                      << " that holds its fill points; redraw the figures\n";
            std::exit(1);
        }
        int digits[2] = {n >= 10 ? n / 10 : n % 10, n % 10};
        for (int i = 0; i < (n >= 10 ? 2 : 1); ++i) {
            const Figure& f = figure(digits[i]);
            Mask mask(f.width + 2, kFigureHeight + 2);
            for (int y = 0; y < kFigureHeight; ++y)
                for (int x = 0; x < f.width; ++x)
                    if (f.on[y][x]) mask.set(x + 1, y + 1);
            screen.paint(mask.ring(), at->left[i] - 1, at->top - 1, black);
            screen.paint(mask, at->left[i] - 1, at->top - 1, white);
        }
    }
    std::array<Canvas, 4> strips{Canvas(1, 1), Canvas(1, 1), Canvas(1, 1), Canvas(1, 1)};
    for (int s = 0; s < 4; ++s) strips[s] = screen.crop(8, 7 + 84 * s, 440, 84);
    return strips;
}

}  // namespace art
