// SPDX-License-Identifier: MIT
#include "tools/art/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art {
namespace {

// 5 x 7 capitals: '#' a dot.
struct Letter {
    // letter() compares this exactly, so a lower-case letter matches no entry and is drawn as a
    // blank.
    char c;
    // Top row first. text_mask() reads columns 0 to 4 of each row unchecked, so a row must be five
    // characters long.
    const char* rows[7];
};
// The space has to stay last: letter() falls back on the last entry for a character the table does
// not hold.
constexpr Letter kLetters[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'$', {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

// Searches the table from the front and always returns an entry, so callers need no test for a
// missing letter.
const Letter& letter(char c) {
    for (const Letter& l : kLetters)
        if (l.c == c) return l;
    return kLetters[sizeof kLetters / sizeof kLetters[0] - 1];
}

// Projects the point onto the segment's line as a fraction t of its length, clamps t to the
// segment and measures to the point found there. For (13, 4) and the segment (0, 0) to (10, 0), t
// is 130 / 100, clamped to 1, so the distance is taken from (10, 0) and is 5.
double segment_distance(double px, double py, double x0, double y0, double x1, double y1) {
    double vx = x1 - x0, vy = y1 - y0;
    double len2 = vx * vx + vy * vy;
    // A segment of no length would divide by zero; t = 0 makes it the distance to its single
    // point.
    double t = len2 > 0 ? std::clamp(((px - x0) * vx + (py - y0) * vy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (x0 + t * vx), py - (y0 + t * vy));
}

}  // namespace

// The result has the mask's own size, so outline pixels that would fall beyond its edge are lost.
// A shape needs a free pixel on every side to get a closed ring.
Mask Mask::ring() const {
    Mask out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Covered pixels are skipped, so ring and mask share no pixel and may be painted in
            // either order.
            if (at(x, y)) continue;
            bool touches = false;
            // Neighbours off the edge need no test here, as at() reports them as not covered. Both
            // loops stop at the first hit.
            for (int dy = -1; dy <= 1 && !touches; ++dy)
                for (int dx = -1; dx <= 1 && !touches; ++dx) touches = at(x + dx, y + dy);
            if (touches) out.set(x, y);
        }
    return out;
}

Canvas::Canvas(int width, int height, uint8_t colour) {
    picture_.width = width;
    picture_.height = height;
    // Rows lie one after another, as at() and set() index them. The cast comes first so that the
    // product is worked out as size_t rather than int.
    picture_.pixels.assign(static_cast<size_t>(width) * height, colour);
}

// Pixels off the canvas are dropped by set(), so a rectangle may hang over the edge. One whose
// right is less than its left, or bottom less than its top, paints nothing.
void Canvas::fill(int left, int top, int right, int bottom, uint8_t colour) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) set(x, y, colour);
}

void Canvas::box(int left, int top, int right, int bottom, uint8_t colour) {
    fill(left, top, right, top, colour);
    fill(left, bottom, right, bottom, colour);
    fill(left, top, left, bottom, colour);
    fill(right, top, right, bottom, colour);
}

// Each pass draws a one-pixel frame, one pixel further in than the last. The dark lines start one
// pixel along, which leaves the top right and bottom left corners light and gives the bottom right
// one to the dark side.
void Canvas::bevel(int left, int top, int right, int bottom, int thickness, uint8_t light,
                   uint8_t dark) {
    for (int i = 0; i < thickness; ++i) {
        fill(left + i, top + i, right - i, top + i, light);
        fill(left + i, top + i, left + i, bottom - i, light);
        fill(left + i + 1, bottom - i, right - i, bottom - i, dark);
        fill(right - i, top + i + 1, right - i, bottom - i, dark);
    }
}

// Tests the centre of each pixel, half a pixel in from its corner. A whole-number centre therefore
// lies where four pixels meet: cx = 20 with radius 10 covers columns 10 to 29, an even 20.
void Canvas::disc(double cx, double cy, double radius, uint8_t colour) {
    // The search square is a pixel larger than the disc on each side, which also makes up for the
    // cast rounding negative bounds towards zero.
    for (int y = static_cast<int>(cy - radius - 1); y <= cy + radius + 1; ++y)
        for (int x = static_cast<int>(cx - radius - 1); x <= cx + radius + 1; ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) set(x, y, colour);
}

// The mask's top left corner lands on (dx, dy). Pixels it does not cover keep what the canvas
// already shows.
void Canvas::paint(const Mask& mask, int dx, int dy, uint8_t colour) {
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.on[y * mask.width + x]) set(x + dx, y + dy, colour);
}

void Canvas::paint_bands(const Mask& mask, int dx, int dy, const std::vector<uint8_t>& bands) {
    // Both start outside the mask on the wrong side, so the first covered pixel sets them, and
    // bottom stays -1 only when nothing is covered.
    int top = mask.height, bottom = -1;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.on[y * mask.width + x]) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (bottom < 0) return;
    int rows = bottom - top + 1;
    for (int y = top; y <= bottom; ++y) {
        // Multiplying before dividing spreads the bands evenly: with 10 bands over 25 rows, rows 0
        // to 2 take band 0, row 3 takes 30 / 25 = 1 and row 24 takes 240 / 25 = 9. The index stays
        // below bands.size() because y - top is below rows; `bands` must not be empty.
        uint8_t colour = bands[static_cast<size_t>(y - top) * bands.size() / rows];
        for (int x = 0; x < mask.width; ++x)
            if (mask.on[y * mask.width + x]) set(x + dx, y + dy, colour);
    }
}

// `transparent` is an int so that -1 can differ from every uint8_t colour.
void Canvas::draw(const Canvas& other, int x0, int y0, int transparent) {
    for (int y = 0; y < other.height(); ++y)
        for (int x = 0; x < other.width(); ++x)
            if (other.at(x, y) != transparent) set(x0 + x, y0 + y, other.at(x, y));
}

// A letter takes 6 dots, five of pattern and one of gap, and the gap after the last is taken off:
// four letters at scale 2 give 48 - 2 = 46. Without the test, empty text would come out at -scale.
int Canvas::text_width(const std::string& s, int scale) {
    return s.empty() ? 0 : static_cast<int>(s.size()) * 6 * scale - scale;
}

Mask Canvas::text_mask(const std::string& s, int scale) {
    // Empty text still gets a mask one pixel wide, with nothing covered.
    Mask mask(std::max(1, text_width(s, scale)), 7 * scale);
    for (size_t i = 0; i < s.size(); ++i) {
        const Letter& l = letter(s[i]);
        // Each dot becomes a square of `scale` pixels. At scale 2 the second letter starts at x =
        // 12, and its column 3 fills x = 18 and 19.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (l.rows[row][col] == '#')
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            mask.set(static_cast<int>(i) * 6 * scale + col * scale + sx,
                                     row * scale + sy);
    }
    return mask;
}

// (x, y) is the top left of the first letter's cell. The width returned is that of the whole text,
// even where the canvas edge cut some off.
int Canvas::text(int x, int y, const std::string& s, uint8_t colour, int scale) {
    paint(text_mask(s, scale), x, y, colour);
    return text_width(s, scale);
}

// The rectangle must lie within this canvas, because at() does not check its coordinates.
Canvas Canvas::crop(int left, int top, int w, int h) const {
    Canvas out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.set(x, y, at(left + x, top + y));
    return out;
}

Strokes& Strokes::line(double x0, double y0, double x1, double y1) {
    // For a segment, a and b hold the start and c and d the end.
    parts_.push_back({false, x0, y0, x1, y1, 0, 0});
    return *this;
}

// a1 must not be less than a0, since render() takes a1 - a0 as the sweep. An arc across 0 degrees
// is given as -90 to 90, or past 360 as in 120 to 420.
Strokes& Strokes::arc(double cx, double cy, double r, double a0, double a1) {
    // For an arc, a and b hold the centre, c the radius, d and e the two angles.
    parts_.push_back({true, cx, cy, r, a0, a1, 0});
    return *this;
}

// Covers each pixel whose centre is within the pen's radius of some part, which rounds the stroke
// ends and joins. It only adds to the mask, so several renders can share one.
void Strokes::render(Mask& mask, double dx, double dy) const {
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            // Moves the pixel's centre back into the strokes' own coordinates instead of moving
            // every part.
            double px = x + 0.5 - dx, py = y + 0.5 - dy;
            for (const Part& p : parts_) {
                double d;
                if (!p.arc) {
                    d = segment_distance(px, py, p.a, p.b, p.c, p.d);
                } else {
                    // y grows downwards on screen, so the vertical difference is reversed to make
                    // 90 degrees point up.
                    double angle = std::atan2(p.b - py, px - p.a) * 180 / std::numbers::pi;
                    double from = p.d, span = p.e - p.d;
                    // How far the pixel lies past the arc's start, from 0 up to 360. fmod keeps
                    // the sign of its argument, and the 720 keeps that from going negative for
                    // starts up to 540. For an arc from 120 to 420, a pixel at 30 degrees gives
                    // 630, then 270, within the span of 300; one at 90 gives 330 and lies in the
                    // gap.
                    double rel = std::fmod(angle - from + 720.0, 360.0);
                    if (rel <= span) {
                        // Within the sweep the nearest point of the arc is straight out from the
                        // centre, so only the radii differ.
                        d = std::abs(std::hypot(px - p.a, py - p.b) - p.c);
                    } else {
                        auto end = [&](double deg) {
                            double t = deg * std::numbers::pi / 180;
                            return std::hypot(px - (p.a + p.c * std::cos(t)),
                                              py - (p.b - p.c * std::sin(t)));
                        };
                        // Beyond the sweep the nearest point is one of the arc's two ends.
                        d = std::min(end(p.d), end(p.e));
                    }
                }
                if (d <= pen_) {
                    mask.set(x, y);
                    break;
                }
            }
        }
}

}  // namespace art
