// SPDX-License-Identifier: MIT
// The cost of the frame a person sees: video memory through the palette, pointer on top. Every
// present of the window and every headless shot composes one.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/frame.h"
#include "host/host.h"

namespace {

void configure(bool pointer) {
    host::Options o;
    o.headless = true;
    host::configure(o);
    uint8_t* vm = host::video_memory();
    for (int i = 0; i < host::kScreenWidth * host::kScreenHeight; ++i)
        vm[i] = static_cast<uint8_t>(i * 7 % 16);
    host::video_changed();
    host::Registers r;
    r.ax = 4;
    r.cx = 320;
    r.dx = 240;
    host::int33(r);
    if (pointer) {
        r = host::Registers{};
        r.ax = 1;
        host::int33(r);
    }
}

void BM_ComposeFrame(benchmark::State& state) {
    configure(state.range(0) != 0);
    std::vector<uint32_t> frame(host::kScreenWidth * host::kScreenHeight);
    for (auto _ : state) {
        host::compose_frame(frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * host::kScreenWidth * host::kScreenHeight);
}
BENCHMARK(BM_ComposeFrame)->ArgName("pointer")->Arg(0)->Arg(1);

}  // namespace
