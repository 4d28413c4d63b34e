// The cost of showing one frame in the window: composing the screen through the palette, and the
// whole present (compose, texture upload, copy, present). Run it under an X server; present.sh
// starts one with the software renderer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/frame.h"
#include "host/host.h"
#include "host/sdl/screen.h"

namespace {

// Something different to show every frame, as a screen that is being drawn on.
void scribble(int frame) {
    uint8_t* video = host::video_memory();
    for (int i = 0; i < host::kScreenWidth * host::kScreenHeight; ++i) {
        video[i] = static_cast<uint8_t>((i / 37 + frame) & 15);
    }
    host::video_changed();
}

void BM_ComposeFrame(benchmark::State& state) {
    std::vector<uint32_t> frame(size_t(host::kScreenWidth) * host::kScreenHeight);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scribble(n++);
        state.ResumeTiming();
        host::compose_frame(frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_ComposeFrame);

void BM_Present(benchmark::State& state) {
    host::sdl::Screen screen;
    if (!screen.open()) {
        state.SkipWithError("no window (run it under an X server: bench/window/present.sh)");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scribble(n++);
        state.ResumeTiming();
        screen.present();
    }
}
BENCHMARK(BM_Present)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    host::Options options;
    options.headless = true;  // the machine's state only; the window is the benchmark's own
    host::configure(options);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
