// SPDX-License-Identifier: MIT
// Compares what a person saw and heard in the window with what the headless runner gives for the
// same game.
//   e2e_check pictures A.png B.png [X0 Y0 X1 Y1]...  the two pictures are equal outside the
//                                                     given boxes (inclusive)
//   e2e_check sounds A.wav B.wav                      both hold the same sounds: as many, each
//                                                     as long (within 15 ms), silence around them
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/png_file.h"
#include "formats/wav_file.h"

namespace {

struct Box {
    int x0, y0, x1, y1;
    bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

int pictures(const char* a, const char* b, const std::vector<Box>& skip) {
    int wa, ha, wb, hb;
    std::vector<uint32_t> pa, pb;
    std::string error;
    if (!host::png::read_rgb(a, wa, ha, pa, error) || !host::png::read_rgb(b, wb, hb, pb, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (wa != wb || ha != hb) {
        std::fprintf(stderr, "%s is %dx%d but %s is %dx%d\n", a, wa, ha, b, wb, hb);
        return 1;
    }
    long differ = 0;
    int first_x = -1, first_y = -1;
    for (int y = 0; y < ha; ++y) {
        for (int x = 0; x < wa; ++x) {
            bool skipped = false;
            for (const Box& box : skip) skipped = skipped || box.holds(x, y);
            if (skipped || pa[size_t(y) * wa + x] == pb[size_t(y) * wa + x]) continue;
            if (differ++ == 0) first_x = x, first_y = y;
        }
    }
    if (differ) {
        std::fprintf(stderr, "%s and %s differ in %ld pixels, the first at (%d, %d)\n", a, b,
                     differ, first_x, first_y);
        return 1;
    }
    return 0;
}

// The sounds of a recording: runs of samples above a small threshold, joined across gaps
// shorter than 20 ms (the zero crossings of a tone, the gaps of a fanfare's notes).
std::vector<double> bursts(const host::wav::Sound& s) {
    std::vector<double> lengths;
    const size_t join = s.rate / 50;
    size_t start = 0, last = 0;
    bool in = false;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        if (std::abs(s.samples[i]) < 200) continue;
        if (in && i - last > join) {
            lengths.push_back(double(last - start + 1) / s.rate);
            in = false;
        }
        if (!in) start = i, in = true;
        last = i;
    }
    if (in) lengths.push_back(double(last - start + 1) / s.rate);
    return lengths;
}

int sounds(const char* a, const char* b) {
    host::wav::Sound sa, sb;
    std::string error;
    if (!host::wav::read(a, sa, error) || !host::wav::read(b, sb, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::vector<double> la = bursts(sa), lb = bursts(sb);
    bool same = la.size() == lb.size();
    for (size_t i = 0; same && i < la.size(); ++i) same = std::abs(la[i] - lb[i]) <= 0.015;
    if (same) return 0;
    auto list = [](const char* name, const std::vector<double>& l) {
        std::fprintf(stderr, "%s: %zu sounds:", name, l.size());
        for (double d : l) std::fprintf(stderr, " %.0fms", d * 1000);
        std::fprintf(stderr, "\n");
    };
    list(a, la);
    list(b, lb);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "pictures" && argc >= 4 && (argc - 4) % 4 == 0) {
        std::vector<Box> skip;
        for (int i = 4; i < argc; i += 4)
            skip.push_back({std::atoi(argv[i]), std::atoi(argv[i + 1]), std::atoi(argv[i + 2]),
                            std::atoi(argv[i + 3])});
        return pictures(argv[2], argv[3], skip);
    }
    if (what == "sounds" && argc == 4) return sounds(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: e2e_check pictures A.png B.png [X0 Y0 X1 Y1]... | sounds A.wav B.wav\n");
    return 2;
}
