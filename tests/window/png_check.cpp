// SPDX-License-Identifier: MIT
// Checks that a screenshot shows the window probe's picture in the standard 16 colours.
// Usage: window_png_check FILE.png
#include <cstdio>

#include "formats/png_file.h"
#include "pattern.h"

// Reads a PNG into a row-by-row pixel array and compares each pixel with the colour computed for
// its place. It exits with 0 on a full match, 1 when the file cannot be read or differs, and 2 on
// wrong usage.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_png_check FILE.png\n");
        return 2;
    }
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    std::string error;
    if (!host::png::read_rgb(argv[1], width, height, pixels, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (width != 640 || height != 480) {
        std::fprintf(stderr, "%s: %d x %d, not 640 x 480\n", argv[1], width, height);
        return 1;
    }
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixel 100,70 has index 2 + 2 * 3 = 8, so 0x555555 is wanted.
            uint32_t want = kProbeColours[probe_pattern(x, y)];
            uint32_t got = pixels[size_t(y) * width + x];
            // The counter rises only on a mismatch, so just the first one is printed while all are
            // counted.
            if (got != want && wrong++ == 0) {
                std::fprintf(stderr, "%s: pixel %d,%d is %06X, not %06X\n", argv[1], x, y, got,
                             want);
            }
        }
    }
    if (wrong) {
        std::fprintf(stderr, "%s: %d pixels differ from the picture\n", argv[1], wrong);
        return 1;
    }
    return 0;
}
