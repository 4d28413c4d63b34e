// SPDX-License-Identifier: MIT
// In the SDL back end a voice sounds at the stream frame the host placed it at: played through
// SDL's disk audio driver, the voice's first sample in what the player heard (the --audio
// capture) lies at the frame the moment of the call on the program's clock maps to
// (timeline::sound_us). The check is on the stream's own
// clock, so it holds however busy the machine is; how long that is in real time is measured by
// bench/sound/voice_latency.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include "host/audio.h"
#include "host/backend.h"
#include "host/host.h"
#include "host/sdl/sdl.h"
#include "host/sound_card.h"
#include "host/timeline.h"
#include "formats/wav_file.h"
#include "sound_fixture.h"

namespace {

TEST(VoiceLatency, AVoiceSoundsAtTheFrameTheHostPlacedItAt) {
    const std::string dir = sound_test::temp_dir();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", (dir + "/disk.raw").c_str(), 1);
    // The back end opens the sound device with its window; SDL's dummy video driver gives one
    // without a display.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    host::Options o;
    o.audio = dir + "/heard.wav";
    host::set_window_backend(host::make_sdl_backend);
    host::configure(o);
    ASSERT_TRUE(host::open_screen());

    uint8_t* image = sound_test::far_copy(host::sound_card::driver_image());
    std::atomic<uint16_t> status{0};
    host::Registers r;
    r.bx = 3;
    host::far_call(image, r);
    ASSERT_EQ(r.ax, 0) << "the card did not initialise";
    r = {};
    r.bx = 5;
    r.far_data = &status;
    host::far_call(image, r);

    // A loud 100 ms square voice at 22222 Hz after the stream has run a while.
    sound_test::Blocks voice;
    std::vector<uint8_t> body = {211, 0};
    for (int i = 0; i < 2222; ++i) body.push_back((i / 20) % 2 ? 255 : 0);
    voice.block(1, body).end();
    uint8_t* data = sound_test::far_copy(voice.bytes);
    host::delay(300);

    // Where the call may have placed the voice: the frame its moment maps to, or, had the audio
    // thread already passed that, the first frame it had still to render.
    namespace audio = host::audio;
    const int64_t earliest = std::max(audio::frame_at(host::timeline::sound_us(true)),
                                      audio::rendered_frames());
    r = {};
    r.bx = 6;
    r.far_data = data;
    host::far_call(image, r);
    const int64_t latest = std::max(audio::frame_at(host::timeline::sound_us(true)),
                                    audio::rendered_frames());
    host::delay(400);
    EXPECT_EQ(status.load(), 0) << "the voice has not ended";

    host::Options done;
    done.headless = true;
    host::configure(done);  // completes the capture
    host::wav::Sound heard;
    std::string error;
    ASSERT_TRUE(host::wav::read(o.audio, heard, error)) << error;
    int64_t onset = -1;
    for (size_t i = 0; i < heard.samples.size() && onset < 0; ++i)
        if (std::abs(heard.samples[i]) > 1000) onset = static_cast<int64_t>(i);
    ASSERT_GE(onset, 0) << "the voice was never heard";

    // The resampler's filter brings the first sample up over a few frames.
    EXPECT_GE(onset, earliest);
    EXPECT_LE(onset, latest + 4);
}

}  // namespace
