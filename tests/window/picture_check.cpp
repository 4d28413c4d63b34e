// SPDX-License-Identifier: MIT
// Checks that a window shows the window probe's picture whole, at a whole scale, at the place
// given, reading the window's pixels from the X server. Says where the picture seems to lie
// instead when it is not there.
// Usage: window_picture_check WINDOW_ID SCALE LEFT TOP
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

#include "pattern.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: window_picture_check WINDOW_ID SCALE LEFT TOP\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int scale = std::atoi(argv[2]), left = std::atoi(argv[3]), top = std::atoi(argv[4]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_picture_check: cannot open the display\n");
        return 2;
    }
    XWindowAttributes a;
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, window, &a))
        image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "window_picture_check: cannot read window %s\n", argv[1]);
        return 2;
    }
    auto pixel = [image](int x, int y) { return XGetPixel(image, x, y) & 0xFFFFFF; };
    int wrong = 0;
    for (int y = 0; y < 480 && !wrong; ++y) {
        for (int x = 0; x < 640 && !wrong; ++x) {
            const int wx = left + x * scale, wy = top + y * scale;
            const unsigned long want = kProbeColours[probe_pattern(x, y)];
            if (wx >= a.width || wy >= a.height || pixel(wx, wy) != want) ++wrong;
        }
    }
    if (wrong) {
        // The picture's second block (40..79, 0..29) is the first of its colour, row by row.
        int found_x = -1, found_y = -1;
        for (int y = 0; y < a.height && found_x < 0; ++y) {
            for (int x = 0; x < a.width; ++x) {
                if (pixel(x, y) == kProbeColours[1]) {
                    found_x = x - 40 * scale;
                    found_y = y;
                    break;
                }
            }
        }
        std::printf("the picture is not at %d,%d of the %dx%d window; it seems to start at %d,%d\n",
                    left, top, a.width, a.height, found_x, found_y);
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return wrong ? 1 : 0;
}
