// SPDX-License-Identifier: MIT
// A small program on the host's services alone, run through the real boot and headless runner
// by run_probe.sh. Keys: 'd' pauses 1 s, 't' sounds a 25 ms tone, 'b' blacks the palette out,
// 'x' ends with std::exit(7), 'a' with host::terminate(8).
#include <cstdio>
#include <cstdlib>

#include "host/host.h"

int main() {
    if (!host::open_screen()) return 5;
    uint8_t* vm = host::video_memory();
    for (int y = 0; y < host::kScreenHeight; ++y) {
        for (int x = 0; x < host::kScreenWidth; ++x)
            vm[y * host::kScreenWidth + x] = static_cast<uint8_t>((x / 40 + y / 30) % 16);
    }
    host::video_changed();
    host::Registers r;
    host::int33(r);  // service 0: reset
    r = host::Registers{};
    r.ax = 1;  // show the pointer
    host::int33(r);

    for (;;) {
        switch (host::read_key()) {
        case 'd':
            host::delay(1000);
            break;
        case 't':
            host::speaker_tone(440);
            host::delay(25);
            host::speaker_off();
            break;
        case 'b':
            for (int i = 1; i < 16; ++i) host::set_palette_register(i, 0);
            break;
        case 'x':
            std::exit(7);
        case 'a':
            host::terminate(8);
        default:
            break;
        }
    }
}
