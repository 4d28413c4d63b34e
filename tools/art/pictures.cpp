// SPDX-License-Identifier: MIT
// The title picture, the side panel, the push buttons and the desktop icon.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "tools/art/art.h"

namespace art {
namespace {

// The name's letters as strokes on a centre line `h` pixels tall; returns the advance.
double letter(Strokes& s, char c, double x, double h) {
    switch (c) {
    case 'L': {
        double w = 0.55 * h;
        s.line(x, 0, x, h).line(x, h, x + w, h);
        return w;
    }
    case 'U': {
        double w = 0.7 * h, r = w / 2;
        s.line(x, 0, x, h - r).arc(x + r, h - r, r, 180, 360).line(x + w, 0, x + w, h - r);
        return w;
    }
    case 'M': {
        double w = 0.9 * h;
        s.line(x, h, x, 0).line(x, 0, x + w / 2, 0.62 * h);
        s.line(x + w / 2, 0.62 * h, x + w, 0).line(x + w, 0, x + w, h);
        return w;
    }
    case 'O': {
        double w = 0.78 * h, r = w / 2;
        s.arc(x + r, r, r, 0, 180).line(x, r, x, h - r).arc(x + r, h - r, r, 180, 360);
        s.line(x + w, r, x + w, h - r);
        return w;
    }
    case 'R': {
        double w = 0.66 * h, b = 0.26 * h;
        s.line(x, h, x, 0).line(x, 0, x + w - b, 0).arc(x + w - b, b, b, -90, 90);
        s.line(x + w - b, 2 * b, x, 2 * b).line(x + 0.42 * w, 2 * b, x + w, h);
        return w;
    }
    case 'A': {
        double w = 0.84 * h;
        s.line(x, h, x + w / 2, 0).line(x + w / 2, 0, x + w, h);
        s.line(x + 0.2 * w, 0.72 * h, x + 0.8 * w, 0.72 * h);
        return w;
    }
    }
    return 0;
}

// A ring of the frame a picture of this size shows on the red screen.
void panel_frame(Canvas& c, uint8_t face) {
    c.fill(0, 0, c.width() - 1, c.height() - 1, face);
    c.box(0, 0, c.width() - 1, c.height() - 1, black);
    c.bevel(1, 1, c.width() - 2, c.height() - 2, 1, light_cyan, black);
    c.box(3, 3, c.width() - 4, c.height() - 4, yellow);
}

void centred_text(Canvas& c, int y, const std::string& s, uint8_t colour, int scale,
                  int shadow = -1) {
    int x = (c.width() - Canvas::text_width(s, scale)) / 2;
    if (shadow >= 0)
        c.text(x + scale / 2 + 1, y + scale / 2 + 1, s, static_cast<uint8_t>(shadow), scale);
    c.text(x, y, s, colour, scale);
}

// A light colour of a ball's band and its dark side.
uint8_t dark_of(uint8_t light) {
    switch (light) {
    case light_red:
        return red;
    case yellow:
        return brown;
    case light_green:
        return green;
    case light_blue:
        return blue;
    case light_magenta:
        return magenta;
    case light_cyan:
        return cyan;
    }
    return dark_grey;
}

struct Ball {
    int number;
    uint8_t band;
};

// Balls of one size in a row, the first centred at (x, y) and each next one `step` to the right.
void ball_row(Canvas& c, int x, int step, int y, double radius, std::initializer_list<Ball> balls) {
    for (const Ball& ball : balls) {
        keno_ball(c, x, y, radius, ball.number, ball.band);
        x += step;
    }
}

}  // namespace

Mask name_mask(int height, int& width) {
    double pen = std::max(1.5, height * 0.11);
    double h = height - 2 * pen, gap = 2 * pen + 0.1 * h, x = pen;
    Strokes s(pen);
    for (char c : std::string("LUMORA")) x += letter(s, c, x, h) + gap;
    width = static_cast<int>(std::ceil(x - gap + pen));
    Mask mask(width, height);
    s.render(mask, 0, pen);
    return mask;
}

void draw_name(Canvas& canvas, int y, int height, int depth) {
    int width = 0;
    Mask face = name_mask(height, width);
    const int x = (canvas.width() - width - depth) / 2;
    Mask solid(width + depth, height + depth);
    for (int i = 0; i <= depth; ++i)
        for (int yy = 0; yy < height; ++yy)
            for (int xx = 0; xx < width; ++xx)
                if (face.at(xx, yy)) solid.set(xx + i, yy + i);
    canvas.paint(solid.ring(), x, y, black);
    canvas.paint(solid, x, y, brown);
    Mask edge = face.ring();
    canvas.paint(edge, x, y, black);
    canvas.paint_bands(
        face, x, y,
        {white, yellow, yellow, yellow, yellow, yellow, light_red, yellow, yellow, yellow});
}

void keno_ball(Canvas& c, double cx, double cy, double radius, int number, uint8_t band) {
    c.disc(cx, cy, radius + 1, black);
    c.disc(cx, cy, radius, dark_of(band));
    c.disc(cx - radius * 0.12, cy - radius * 0.12, radius * 0.86, band);
    c.disc(cx - radius * 0.45, cy - radius * 0.45, std::max(1.0, radius * 0.16), white);
    double inner = radius * (radius < 16 ? 0.64 : 0.62);
    c.disc(cx, cy, inner + 1, black);
    c.disc(cx, cy, inner, white);
    std::string s = std::to_string(number);
    int scale = radius >= 30 ? std::max(3, static_cast<int>(radius / 12)) : (radius >= 14 ? 2 : 1);
    // the number's corners must stay inside the white disc; a ball too small for it has none
    auto fits = [&](int at) {
        return std::hypot(Canvas::text_width(s, at) / 2.0, 3.5 * at) <= inner - 0.5;
    };
    while (scale > 1 && !fits(scale)) --scale;
    if (!fits(scale)) return;
    int w = Canvas::text_width(s, scale), h = 7 * scale;
    c.text(static_cast<int>(std::lround(cx - w / 2.0)), static_cast<int>(std::lround(cy - h / 2.0)),
           s, black, scale);
}

Canvas title_picture() {
    Canvas c(313, 177);
    panel_frame(c, blue);
    draw_name(c, 12, 50, 4);
    centred_text(c, 72, "THE KENO GAME", light_cyan, 1);
    ball_row(c, 37, 48, 110, 22,
             {{7, light_red},
              {18, yellow},
              {33, light_green},
              {42, light_blue},
              {59, light_magenta},
              {80, light_cyan}});
    centred_text(c, 146, "PRESS ANY KEY TO PLAY", white, 2, black);
    return c;
}

Canvas side_panel() {
    Canvas c(184, 97);
    panel_frame(c, blue);
    draw_name(c, 9, 28, 2);
    ball_row(c, 44, 32, 61, 13,
             {{3, yellow}, {27, light_red}, {64, light_green}, {11, light_blue}});
    centred_text(c, 82, "PICK 1 TO 10", yellow, 1);
    return c;
}

Canvas button(Button which) {
    Canvas c(40, 40, light_grey);
    c.box(0, 0, 39, 39, black);
    c.box(1, 1, 38, 38, black);
    // The raised frame, as the press animation draws it again after every press.
    c.fill(2, 3, 2, 36, white);
    c.fill(3, 2, 36, 2, white);
    c.fill(37, 3, 37, 36, dark_grey);
    c.fill(3, 37, 37, 37, dark_grey);
    c.set(2, 2, white);
    auto label = [&](int y, const std::string& s, uint8_t colour) {
        c.text((40 - Canvas::text_width(s)) / 2, y, s, colour);
    };
    switch (which) {
    case Button::play: {
        Mask arrow(40, 40);
        for (int y = 6; y <= 24; ++y)
            for (int x = 14; x <= 14 + (9 - std::abs(y - 15)) * 14 / 9; ++x) arrow.set(x, y);
        c.paint(arrow.ring(), 0, 0, black);
        c.paint(arrow, 0, 0, light_green);
        label(28, "PLAY", black);
        break;
    }
    case Button::quit: {
        Mask cross(40, 40);
        Strokes(2.2).line(13, 8, 27, 22).line(27, 8, 13, 22).render(cross);
        c.paint(cross.ring(), 0, 0, black);
        c.paint(cross, 0, 0, light_red);
        label(28, "QUIT", black);
        break;
    }
    case Button::coin: {
        c.disc(20, 15, 11, black);
        c.disc(20, 15, 10, brown);
        c.disc(19.5, 14.5, 8.6, yellow);
        c.text(20 - Canvas::text_width("+1") / 2, 12, "+1", brown);
        label(29, "COIN", black);
        break;
    }
    case Button::max_bet: {
        for (int i = 0; i < 4; ++i) {
            int y = 14 - i * 3;
            c.fill(11, y - 1, 28, y + 2, black);
            c.fill(12, y, 27, y + 1, yellow);
            c.fill(12, y + 1, 27, y + 1, brown);
        }
        label(20, "MAX", black);
        label(28, "BET", black);
        break;
    }
    case Button::erase: {
        Mask turn(40, 40);
        Strokes(1.6).arc(20, 15, 8, 120, 420).render(turn);
        // the arrow head at the arc's start, pointing along it
        for (int i = 0; i < 6; ++i)
            for (int x = 9 - i; x <= 9 + i; ++x) turn.set(x, 6 + i);
        c.paint(turn.ring(), 0, 0, black);
        c.paint(turn, 0, 0, light_blue);
        label(28, "ERASE", black);
        break;
    }
    }
    return c;
}

namespace {

// The icon's balls, on a square of 128 that is scaled by `k` and shrunk by `spread` about its
// middle. Each ball's black rim parts it from whatever lies behind.
void icon_balls(Canvas& c, double k, double spread) {
    struct Ball {
        double x, y, radius;
        int number;
        uint8_t band;
    };
    const Ball balls[] = {
        {33, 34, 31, 18, yellow}, {95, 41, 29, 42, light_green}, {62, 84, 41, 7, light_red}};
    for (const Ball& b : balls) {
        keno_ball(c, (64 + (b.x - 64) * spread) * k, (64 + (b.y - 64) * spread) * k,
                  b.radius * spread * k, b.number, b.band);
    }
}

}  // namespace

Canvas icon(int size) {
    // Drawn for 128 pixels and scaled: the balls keep their places at every size, and give up
    // their numbers where those no longer fit.
    Canvas c(size, size, clear);
    icon_balls(c, size / 128.0, 1.0);
    return c;
}

Canvas maskable_icon(int size) {
    // The balls reach 75 of 128 pixels from the middle; the circle that stays is 51 pixels wide.
    Canvas c(size, size, blue);
    icon_balls(c, size / 128.0, 0.66);
    return c;
}

}  // namespace art
