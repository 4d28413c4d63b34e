// SPDX-License-Identifier: MIT
// One whole game on the headless machine: ten picks, the maximum bet, PLAY, the draw with its
// marks and readouts, the win, the three-second pause and the cleared board. Waits take no real
// time on the virtual clock, so this is the game's own work plus the graphics under it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "BOARD.H"
#include "KENO.H"
#include "KENODAT.H"
#include "graphics/alloc.h"
#include "graphics/graphics.h"
#include "host/host.h"

[[gnu::constructor(101)]] static void configure_headless_machine() {
    host::Options options;
    options.headless = true;
    host::configure(options);
}

namespace {

// The playing screen as start-up builds it, from the build's KENO.DAT.
void build_playing_screen() {
    int d = 9, m = 2;
    initgraph(&d, &m, "");
    handle = open(LUMORA_DATA "/KENO.DAT", O_RDONLY);
    if (handle < 0) {
        std::perror(LUMORA_DATA "/KENO.DAT");
        std::exit(1);
    }
    setfillstyle(1, 4);
    floodfill(1, 1, 15);
    auto* buffer = static_cast<unsigned char*>(farmalloc(titlesize));
    readblock(buffer, titlesize, 1);
    for (int i = stripblock; i < datblocks; i++) {
        readblock(buffer, kenodat[i].size, i + 1);
        putimage(kenodat[i].x, kenodat[i].y, buffer, 0);
    }
    farfree(buffer);
    close(handle);
    sbhere = 0;
    showmoneynot();
    showmoney();
    showcoins(15);
}

void BM_WholeGame(benchmark::State& state) {
    build_playing_screen();
    for (auto _ : state) {
        for (int n = 31; n <= 40; n++) {  // ten picks, each with its pick scan
            const boardcell& b = board[n - 1];
            changeone(b.jo, b.ko, b.lo, b.mo);
            scan();
        }
        showcoins(4);  // the max-bet button
        money -= 5 - bet;
        bet = 5;
        showmoneynot();
        showmoney();
        showcoins(15);
        buttonpush(kenodat[maxbetblock].x, kenodat[maxbetblock].y);
        buttonpush(kenodat[playblock].x, kenodat[playblock].y);  // PLAY, then the game step
        play();
        hm = 0;
        showcoins(4);
        bet = 0;
        hits = 0;
        win = 0;
        showcoins(15);
    }
}
BENCHMARK(BM_WholeGame)->Unit(benchmark::kMillisecond);

}  // namespace
