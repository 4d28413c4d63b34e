// The drawing operations the game calls most: flooding a digit, flooding the whole screen at
// start-up, texts of the readouts and the chart, and a board strip copied from KENO.DAT.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "graphics/graphics.h"
#include "formats/image_block.h"
#include "host/host.h"

namespace {

void open_headless() {
    host::Options options;
    options.headless = true;
    host::configure(options);
    int driver = registerbgidriver(EGAVGA_driver), mode = VGAHI;
    initgraph(&driver, &mode, "");
}

// A digit-sized figure: a 12 x 20 black outline round a white inside, an "8" with two holes
// so the fill has to go round them.
void draw_digit(int left, int top) {
    setcolor(0);
    line(left, top, left + 11, top);
    line(left, top + 19, left + 11, top + 19);
    line(left, top, left, top + 19);
    line(left + 11, top, left + 11, top + 19);
    for (int y = top + 1; y < top + 19; ++y)
        for (int x = left + 1; x < left + 11; ++x) putpixel(x, y, 15);
    for (int hole : {top + 4, top + 12}) {
        for (int y = hole; y < hole + 4; ++y)
            for (int x = left + 4; x < left + 8; ++x) putpixel(x, y, 0);
    }
}

void BM_FloodDigit(benchmark::State& state) {
    open_headless();
    std::memset(host::video_memory(), 4, host::kScreenWidth * host::kScreenHeight);
    draw_digit(100, 100);
    int colour = 9;
    for (auto _ : state) {
        setfillstyle(SOLID_FILL, colour);
        floodfill(101, 101, 0);
        colour = colour == 9 ? 15 : 9;
    }
}
BENCHMARK(BM_FloodDigit);

void BM_FloodWholeScreen(benchmark::State& state) {
    open_headless();
    for (auto _ : state) {
        setfillstyle(SOLID_FILL, 4);
        floodfill(1, 1, 15);
    }
}
BENCHMARK(BM_FloodWholeScreen)->Unit(benchmark::kMicrosecond);

void BM_TextPerCharacter(benchmark::State& state) {
    open_headless();
    const char* text = "4 of 4=   $448.00";
    const auto length = static_cast<int64_t>(std::strlen(text));
    int colour = 15;
    for (auto _ : state) {
        setcolor(colour);
        outtextxy(460, 200, text);
        colour = colour == 15 ? 4 : 15;
    }
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_TextPerCharacter);

void BM_PutBoardStrip(benchmark::State& state) {
    open_headless();
    image_block::Picture strip{433, 84, std::vector<uint8_t>(433 * 84)};
    std::mt19937 random(1);
    for (uint8_t& px : strip.pixels) px = static_cast<uint8_t>(random() & 15);
    std::vector<uint8_t> block = image_block::encode(strip);
    for (auto _ : state) putimage(8, 7, block.data(), COPY_PUT);
}
BENCHMARK(BM_PutBoardStrip)->Unit(benchmark::kMicrosecond);

}  // namespace
