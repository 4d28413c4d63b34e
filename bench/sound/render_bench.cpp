// SPDX-License-Identifier: MIT
// Cost of the audio thread: rendering a second of the stream in 512-frame buffers, with the
// speaker sounding and with the win fanfare playing; and the main thread's cost of making a
// voice ready (walking and resampling) when it is played.
#include <benchmark/benchmark.h>

#include "host/audio.h"
#include "host/host.h"
#include "host/sound_card.h"
#include "formats/voc.h"
#include "tools/voices/synth.h"

namespace {

void configure() {
    host::Options o;
    o.headless = true;
    host::configure(o);
}

void render_second() {
    int16_t buf[512];
    for (int i = 0; i < host::audio::kSampleRate / 512; ++i) host::audio::render(buf, 512);
}

void BM_RenderSecondSpeaker(benchmark::State& state) {
    configure();
    host::audio::speaker(0, static_cast<unsigned>(state.range(0)));
    for (auto _ : state) render_second();
}
BENCHMARK(BM_RenderSecondSpeaker)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_RenderSecondVoice(benchmark::State& state) {
    configure();
    std::vector<uint8_t> file = host::voc::encode(voices::fanfare(), voices::kTimeConstant);
    host::sound_card::Prepared p = host::sound_card::prepare(file.data() + host::voc::kHeaderSize,
                                                             file.size() - host::voc::kHeaderSize);
    for (auto _ : state) {
        state.PauseTiming();
        host::audio::play_voice(host::audio::rendered_frames(), p.voice);
        state.ResumeTiming();
        render_second();
    }
}
BENCHMARK(BM_RenderSecondVoice)->Unit(benchmark::kMicrosecond);

void BM_PrepareFanfare(benchmark::State& state) {
    std::vector<uint8_t> file = host::voc::encode(voices::fanfare(), voices::kTimeConstant);
    for (auto _ : state) {
        auto p = host::sound_card::prepare(file.data() + host::voc::kHeaderSize,
                                           file.size() - host::voc::kHeaderSize);
        benchmark::DoNotOptimize(p.voice->samples.data());
    }
}
BENCHMARK(BM_PrepareFanfare)->Unit(benchmark::kMillisecond);

}  // namespace
