// SPDX-License-Identifier: MIT
// A picture in the 16 default colours to draw on, with the few shapes the art is made of.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/image_block.h"

namespace art {

// Colour indices of the default palette.
enum Colour : uint8_t {
    black,
    blue,
    green,
    cyan,
    red,
    magenta,
    brown,
    light_grey,
    dark_grey,
    light_blue,
    light_green,
    light_cyan,
    light_red,
    light_magenta,
    yellow,
    white
};

// Not a colour of the palette: the icons' pixels that show what lies behind them. The game's
// pictures never hold it.
constexpr uint8_t clear = 16;

// Which pixels a shape covers, before it is given colours.
struct Mask {
    int width = 0, height = 0;
    std::vector<uint8_t> on;
    Mask(int w, int h) : width(w), height(h), on(static_cast<size_t>(w) * h, 0) {}
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && on[y * width + x];
    }
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) on[y * width + x] = 1;
    }
    // The pixels outside the mask that touch it, side by side or corner to corner.
    Mask ring() const;
};

class Canvas {
public:
    Canvas(int width, int height, uint8_t colour = black);

    int width() const { return picture_.width; }
    int height() const { return picture_.height; }
    uint8_t at(int x, int y) const { return picture_.pixels[y * picture_.width + x]; }
    void set(int x, int y, uint8_t colour) {
        if (x >= 0 && y >= 0 && x < width() && y < height())
            picture_.pixels[y * picture_.width + x] = colour;
    }

    void fill(int left, int top, int right, int bottom, uint8_t colour);  // inclusive
    void box(int left, int top, int right, int bottom, uint8_t colour);   // 1-px outline
    // A raised (or sunk) frame `thickness` pixels wide: light top and left, dark bottom and right.
    void bevel(int left, int top, int right, int bottom, int thickness, uint8_t light,
               uint8_t dark);
    void disc(double cx, double cy, double radius, uint8_t colour);
    void paint(const Mask& mask, int dx, int dy, uint8_t colour);
    // Paints the mask with a colour a row, from a table indexed by the row within the mask's
    // covered rows scaled to `bands.size()`.
    void paint_bands(const Mask& mask, int dx, int dy, const std::vector<uint8_t>& bands);
    // Copies another picture onto this one, leaving out `transparent` pixels (-1: none).
    void draw(const Canvas& other, int x, int y, int transparent = -1);

    // Text in the art's own 5 x 7 capitals (also digits and + - $ . : !), `scale` pixels a dot,
    // one dot between letters. Returns the width drawn.
    int text(int x, int y, const std::string& s, uint8_t colour, int scale = 1);
    static int text_width(const std::string& s, int scale = 1);
    static Mask text_mask(const std::string& s, int scale = 1);

    Canvas crop(int left, int top, int width, int height) const;
    const image_block::Picture& picture() const { return picture_; }

private:
    image_block::Picture picture_;
};

// Thick strokes: segments and circle arcs with a pen of radius `pen`, for big letterforms and
// pictures. Coordinates in pixels.
class Strokes {
public:
    explicit Strokes(double pen) : pen_(pen) {}
    Strokes& line(double x0, double y0, double x1, double y1);
    // Arc of the circle at (cx, cy), radius r, from angle a0 to a1 in degrees, counter-clockwise
    // on screen (0 = right, 90 = up).
    Strokes& arc(double cx, double cy, double r, double a0, double a1);
    void render(Mask& mask, double dx = 0, double dy = 0) const;

private:
    struct Part {
        bool arc;
        double a, b, c, d, e, f;
    };
    double pen_;
    std::vector<Part> parts_;
};

}  // namespace art
