// SPDX-License-Identifier: MIT
// A stand-in for the game in a real window: opens the screen, draws a known picture and reports
// on standard output every key (getch codes) and every mouse press (int 33h service 5) and
// position change (service 3) that reaches it; the key t sounds a 100 ms tone, and after the key
// w the probe waits for the next key as the game's title screen does, asking for nothing else.
// Runs until the window is closed.
#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "pattern.h"

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!host::open_screen()) return 5;

    uint8_t* video = host::video_memory();
    for (int y = 0; y < host::kScreenHeight; ++y) {
        for (int x = 0; x < host::kScreenWidth; ++x)
            video[y * host::kScreenWidth + x] = probe_pattern(x, y);
    }
    host::video_changed();

    host::Registers regs;
    regs.ax = 0;
    host::int33(regs);
    std::printf("ready mouse %s\n", regs.ax == 0xFFFF ? "yes" : "no");

    int last_x = -1, last_y = -1;
    for (;;) {
        while (host::key_waiting()) {
            int code = host::read_key();
            if (code == 0) {
                std::printf("key 0:%d\n", host::read_key());
            } else {
                std::printf("key %d\n", code);
            }
            // t: a 1000 Hz tone for 100 ms on the speaker.
            if (code == 't') {
                host::speaker_tone(1000);
                host::delay(100);
                host::speaker_off();
                std::printf("tone done\n");
            }
            if (code == 'w') {
                std::printf("waiting for a key\n");
                std::printf("key %d\n", host::read_key());
            }
        }
        for (uint16_t button = 0; button < 3; ++button) {
            regs = {};
            regs.ax = 5;
            regs.bx = button;
            host::int33(regs);
            if (regs.bx > 0) std::printf("press %u %u %u\n", button, regs.cx, regs.dx);
        }
        regs = {};
        regs.ax = 3;
        host::int33(regs);
        if (regs.cx != last_x || regs.dx != last_y) {
            last_x = regs.cx;
            last_y = regs.dx;
            std::printf("at %d %d\n", last_x, last_y);
        }
    }
}
