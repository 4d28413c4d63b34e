// SPDX-License-Identifier: MIT
// What the unit tests share: the graphics mode on a clean red screen, the whole video memory as
// a value, and the game's state as the program starts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KENO.H"
#include "graphics/graphics.h"
#include "host/host.h"

using Video = std::vector<uint8_t>;

inline Video video() {
    const uint8_t* v = host::video_memory();
    return Video(v, v + host::kScreenWidth * host::kScreenHeight);
}

// Graphics on (once), every pixel red, the drawing colour white.
inline void red_screen() {
    static bool open = false;
    if (!open) {
        int d = 9, m = 2;
        initgraph(&d, &m, "");
        open = true;
    }
    std::memset(host::video_memory(), 4, host::kScreenWidth * host::kScreenHeight);
    host::video_changed();
    setcolor(15);
}

inline void reset_game_state() {
    money = 100;
    bet = hm = hits = st = onoroff = 0;
    win = 0;
    regu = 1;
    sbhere = 0;  // speaker tones: no voice driver is loaded here
    howmany = tp = oldhits = 0;
    nona = nonb = nonc = nond = none = nonf = 0;
    for (auto& p : pkd) p = 0;
    for (auto& s : smo) s = 0;
}

struct Text {
    int x, y;
    std::string text;
    int colour = 15;
};

// The screen those texts make on a clean red screen; the screen is left red again.
inline Video rendered(const std::vector<Text>& texts) {
    red_screen();
    for (const Text& t : texts) {
        setcolor(t.colour);
        outtextxy(t.x, t.y, t.text.c_str());
    }
    Video v = video();
    red_screen();
    return v;
}

// Where two screens differ, as "(x, y) a != b" for the first few pixels, for failure messages.
inline std::string differences(const Video& a, const Video& b) {
    std::string out;
    int shown = 0, total = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i]) {
            total++;
            if (shown++ < 8)
                out += "(" + std::to_string(i % host::kScreenWidth) + ", " +
                       std::to_string(i / host::kScreenWidth) + ") " + std::to_string(a[i]) +
                       " != " + std::to_string(b[i]) + "; ";
        }
    return total == 0 ? "same" : std::to_string(total) + " pixels differ: " + out;
}
