// SPDX-License-Identifier: MIT
// sound_voice_latency [PLAYS]: how long after the call that plays it a voice sounds in the SDL
// back end, in real time: each voice is played through SDL's disk audio driver and found in the
// --audio capture; prints the median and the largest delay, in frames and ms, from the stream
// position at the call to the voice's first sample.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/audio.h"
#include "host/host.h"
#include "host/sound_card.h"
#include "formats/wav_file.h"
#include "host/sdl/sdl.h"

namespace {

uint8_t* far_copy(const std::vector<uint8_t>& bytes) {
    auto* p = static_cast<uint8_t*>(host::far_alloc(static_cast<uint32_t>(bytes.size())));
    std::copy(bytes.begin(), bytes.end(), p);
    return p;
}

// The data blocks of one loud 100 ms square voice at 22222 Hz, then the end block.
std::vector<uint8_t> square_voice() {
    std::vector<uint8_t> body = {211, 0};
    for (int i = 0; i < 2222; ++i) body.push_back((i / 20) % 2 ? 255 : 0);
    std::vector<uint8_t> v = {1, uint8_t(body.size()), uint8_t(body.size() >> 8),
                              uint8_t(body.size() >> 16)};
    v.insert(v.end(), body.begin(), body.end());
    v.push_back(0);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    const int plays = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    char dir_template[] = "/tmp/lumora-latency-XXXXXX";
    const char* dir = ::mkdtemp(dir_template);
    if (!dir) {
        std::perror("sound_voice_latency: mkdtemp");
        return 1;
    }
    const std::string disk = std::string(dir) + "/disk.raw",
                      heard_path = std::string(dir) + "/heard.wav";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", disk.c_str(), 1);
    host::Options o;
    o.audio = heard_path;
    host::set_window_backend(host::make_sdl_backend);
    host::configure(o);

    uint8_t* image = far_copy(host::sound_card::driver_image());
    std::atomic<uint16_t> status{0};
    host::Registers r;
    r.bx = 3;
    host::far_call(image, r);
    if (r.ax != 0) {
        std::fprintf(stderr, "sound_voice_latency: the card did not initialise\n");
        return 1;
    }
    r = {};
    r.bx = 5;
    r.far_data = &status;
    host::far_call(image, r);
    uint8_t* data = far_copy(square_voice());

    // Each voice starts 300 ms after the previous one ended: silence between them.
    std::vector<int64_t> at_play;
    host::delay(300);
    for (int i = 0; i < plays; ++i) {
        at_play.push_back(host::audio::rendered_frames());
        r = {};
        r.bx = 6;
        r.far_data = data;
        host::far_call(image, r);
        host::delay(400);
    }
    host::Options done;
    done.headless = true;
    host::configure(done);  // completes the capture

    host::wav::Sound heard;
    std::string error;
    if (!host::wav::read(heard_path, heard, error)) {
        std::fprintf(stderr, "sound_voice_latency: cannot read the capture: %s\n", error.c_str());
        return 1;
    }
    std::remove(disk.c_str());
    std::remove(heard_path.c_str());
    ::rmdir(dir);
    std::vector<int64_t> delays;
    for (int64_t from : at_play) {
        for (int64_t f = from; f < static_cast<int64_t>(heard.samples.size()); ++f) {
            if (std::abs(heard.samples[f]) > 1000) {
                delays.push_back(f - from);
                break;
            }
        }
    }
    if (delays.empty()) {
        std::fprintf(stderr, "sound_voice_latency: no voice was heard\n");
        return 1;
    }
    std::sort(delays.begin(), delays.end());
    auto ms = [](int64_t frames) { return 1000.0 * double(frames) / host::audio::kSampleRate; };
    std::printf(
        "voice onset after the call, %zu plays: median %lld frames (%.1f ms), max %lld frames "
        "(%.1f ms)\n",
        delays.size(), static_cast<long long>(delays[delays.size() / 2]),
        ms(delays[delays.size() / 2]), static_cast<long long>(delays.back()), ms(delays.back()));
    return 0;
}
