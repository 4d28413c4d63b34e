// SPDX-License-Identifier: MIT
// The graphics mode, the palette, the drawing colours, single pixels and lines.
#include "graphics/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/screen.h"

namespace {

int last_error = grOk;
int colour = MAXCOLORS;
int fill_pattern = SOLID_FILL;
int fill_colour = MAXCOLORS;

}  // namespace

namespace screen {

int draw_colour() {
    return colour;
}

uint8_t fill_index() {
    // The empty pattern fills with the background colour, which is never changed from 0. Every
    // other pattern is drawn solid: the game fills with the solid one only.
    return fill_pattern == EMPTY_FILL ? 0 : index_of(fill_colour);
}

}  // namespace screen

// The driver's code is ours and lives in the host; this symbol only stands for it, so that the
// program registers "the driver held in memory" the way it was written to.
void EGAVGA_driver() {}

int registerbgidriver(void (*driver)()) {
    if (driver == nullptr) return grInvalidDriver;
    return VGA;
}

void initgraph(int* graphdriver, int* graphmode, const char* /*pathtodriver*/) {
    if (!host::open_screen()) {
        last_error = grNotDetected;
        return;
    }
    // Setting the mode cleared video memory and loaded the default palette.
    if (graphdriver != nullptr && *graphdriver == DETECT) {
        *graphdriver = VGA;
        if (graphmode != nullptr) *graphmode = VGAHI;
    }
    colour = MAXCOLORS;
    fill_pattern = SOLID_FILL;
    fill_colour = MAXCOLORS;
    last_error = grOk;
}

int graphresult() {
    // Reading the result clears it, as the library does.
    int result = last_error;
    last_error = grOk;
    return result;
}

void closegraph() {
    host::close_screen();
}

void textmode(int /*newmode*/) {
    // closegraph already gave the console back the text mode it had before initgraph.
}

void getpalette(palettetype* palette) {
    if (palette == nullptr) return;
    palette->size = MAXCOLORS + 1;
    for (int i = 0; i <= MAXCOLORS; ++i)
        palette->colors[i] = static_cast<signed char>(host::palette_register(i));
}

void setpalette(int colornum, int color) {
    if (colornum < 0 || colornum > MAXCOLORS) return;
    host::set_palette_register(colornum, color & 63);
}

void setallpalette(const palettetype* palette) {
    if (palette == nullptr) return;
    int entries = std::min<int>(palette->size, MAXCOLORS + 1);
    for (int i = 0; i < entries; ++i) {
        // -1 leaves a register as it is.
        if (palette->colors[i] != -1) host::set_palette_register(i, palette->colors[i] & 63);
    }
}

void cleardevice() {
    std::memset(host::video_memory(), 0, screen::kWidth * screen::kHeight);
    host::video_changed();
}

void setcolor(int color) {
    colour = color;
}

int getcolor() {
    return colour;
}

void setfillstyle(int pattern, int color) {
    fill_pattern = pattern;
    fill_colour = color;
}

unsigned getpixel(int x, int y) {
    if (!screen::contains(x, y)) return 0;
    return screen::row(y)[x];
}

void putpixel(int x, int y, int color) {
    if (!screen::contains(x, y)) return;
    screen::row(y)[x] = screen::index_of(color);
    host::video_changed();
}

void line(int x1, int y1, int x2, int y2) {
    // Bresenham along the longer axis. Step i of n puts the minor coordinate at
    // round(i * minor / n), halves rounding up; the line is always walked from the end with the
    // smaller major coordinate, so that swapping the end points draws the same pixels. Only the
    // steps whose major coordinate is on the screen are walked: a line reaching far off screen
    // costs no more than one across it.
    uint8_t index = screen::index_of(colour);
    long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    bool x_major = std::llabs(dx) >= std::llabs(dy);
    long long major0 = x_major ? x1 : y1, minor0 = x_major ? y1 : x1;
    long long dmajor = x_major ? dx : dy, dminor = x_major ? dy : dx;
    if (dmajor < 0) {
        major0 += dmajor;
        minor0 += dminor;
        dmajor = -dmajor;
        dminor = -dminor;
    }
    long long major_limit = x_major ? screen::kWidth : screen::kHeight;
    long long first = std::max(0LL, -major0);
    long long last = std::min(dmajor, major_limit - 1 - major0);
    int step = dminor < 0 ? -1 : 1;
    unsigned __int128 n = static_cast<unsigned long long>(dmajor);
    unsigned __int128 m = static_cast<unsigned long long>(std::llabs(dminor));
    bool drawn = false;
    for (long long i = first; i <= last; ++i) {
        long long offset = n == 0 ? 0 : static_cast<long long>((2 * i * m + n) / (2 * n));
        long long major = major0 + i, minor = minor0 + step * offset;
        long long x = x_major ? major : minor, y = x_major ? minor : major;
        if (!screen::contains(x, y)) continue;
        screen::row(static_cast<int>(y))[x] = index;
        drawn = true;
    }
    if (drawn) host::video_changed();
}
