// SPDX-License-Identifier: MIT
// The audio stream: the speaker's band-limited square wave placed to the frame, the capture
// file, and voices resampled without changing their pitch or length.
#include <cmath>

#include "dsp/resample.h"
#include "host/audio.h"
#include "host/backend.h"
#include "sound_fixture.h"

using namespace sound_test;

namespace {

// First and last frame whose level is above a quarter of the square wave's.
struct Span {
    int64_t first = -1, last = -1;
    int peak = 0;
};

Span span(const std::vector<int16_t>& s) {
    Span r;
    int threshold = static_cast<int>(host::audio::kSpeakerLevel * 32767 / 4);
    for (size_t i = 0; i < s.size(); ++i) {
        int v = std::abs(s[i]);
        r.peak = std::max(r.peak, v);
        if (v > threshold) {
            if (r.first < 0) r.first = static_cast<int64_t>(i);
            r.last = static_cast<int64_t>(i);
        }
    }
    return r;
}

// The level of `hz` in `s` (one DFT bin), relative to full scale.
double level_at(const std::vector<int16_t>& s, double hz, double rate) {
    double re = 0, im = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        re += s[i] * std::cos(2 * M_PI * hz * i / rate);
        im += s[i] * std::sin(2 * M_PI * hz * i / rate);
    }
    return 2 * std::hypot(re, im) / s.size() / 32768.0;
}

class Speaker : public Headless {
protected:
    void SetUp() override { configure(true); }
};

TEST_F(Speaker, TonesLastTheirDelayToTheFrame) {
    struct {
        unsigned hz, ms;
    } tones[] = {{1000, 10}, {500, 50}, {100, 25}, {1000, 100}};
    std::vector<int64_t> starts;
    for (auto t : tones) {
        starts.push_back(host::audio::frame_at(host::backend().now_us()));
        host::speaker_tone(t.hz);
        host::delay(t.ms);
        host::speaker_off();
        host::delay(250);
    }
    host::wav::Sound s = captured();
    ASSERT_EQ(s.rate, 48000u);
    for (size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(tones[i].hz);
        std::vector<int16_t> part(s.samples.begin() + starts[i],
                                  s.samples.begin() + starts[i] + 48 * 200);
        Span sp = span(part);
        int64_t frames = sp.last - sp.first + 1;
        // Within half a period of the wave (the level test sees whole half-waves only), and
        // never past the 0.5 ms the fades may add.
        int64_t half_period = 48000 / tones[i].hz / 2;
        EXPECT_NEAR(frames, 48 * tones[i].ms, std::min<int64_t>(half_period, 24));
        EXPECT_LE(sp.first, 24);
    }
    EXPECT_EQ(log()[0], "0 tone 1000");
}

// The audio thread may already have rendered past the frame a change was stamped for: the tone
// then starts at the first frame to come and keeps its length, and a tone after it in time is
// placed where it was asked for.
TEST(SpeakerPlacement, ALateToneKeepsItsLengthAndTheNextOneItsStart) {
    namespace audio = host::audio;
    audio::reset();
    std::vector<int16_t> before(4800), after(9600);
    audio::render(before.data(), 4800);
    audio::speaker(4800 - 200, 1000);       // 200 frames late
    audio::speaker(4800 - 200 + 480, 500);  // and on at once to another tone, 10 ms each
    audio::speaker(4800 - 200 + 960, 0);
    audio::speaker(4800 + 4800, 100);  // from silence, in time
    audio::speaker(4800 + 4800 + 1200, 0);
    audio::render(after.data(), 9600);
    Span late = span(std::vector<int16_t>(after.begin(), after.begin() + 2400));
    EXPECT_LE(late.first, 24);  // the fade-in
    EXPECT_NEAR(late.last - late.first + 1, 960, 24) << "the late pair was clipped";
    Span next = span(std::vector<int16_t>(after.begin() + 2400, after.end()));
    EXPECT_NEAR(next.first + 2400, 4800, 24) << "the tone after a late one moved";
    EXPECT_NEAR(next.last - next.first + 1, 1200, 240);  // 100 Hz: whole half-waves
    audio::reset();
}

// A sound device on the test's clock: opened at 0, it takes its stream `starts` later (as a sound
// server may, a second or two after the open), asks for four buffers at once to fill its own, then
// for one each time it has played one, `jitter` early or late by turns. Sounds are placed by
// following its requests (audio::follow_device): from its steady requests on, never more than a
// buffer off where it plays frame 0, however late it started, and its jitter averaged out.
TEST(DevicePlacing, FollowsADeviceThatStartsLateAtOnceAndItsJitterSlowly) {
    namespace audio = host::audio;
    constexpr int64_t kFrames = 512;
    constexpr int64_t kBuffer = kFrames * 1000000 / audio::kSampleRate;  // 10.7 ms
    struct Case {
        int64_t starts, jitter, within;
    };
    const Case cases[] = {
        {0, 0, kBuffer},          {500000, 0, kBuffer}, {2000000, 0, kBuffer},
        {2000000, 3000, kBuffer}, {0, 3000, 1000},
    };
    for (const Case& c : cases) {
        int64_t placed = 0, rendered = 0;
        auto request = [&](int64_t now) {
            placed = audio::follow_device(placed, now - rendered * 1000000 / audio::kSampleRate,
                                          kBuffer);
            rendered += kFrames;
        };
        for (int i = 0; i < 4; ++i) request(c.starts + i * 50);
        // Where frame 0 plays by the device's steady requests.
        const int64_t truth = c.starts - 3 * kBuffer;
        int64_t worst = 0;
        for (int k = 1; k <= 200; ++k) {
            const int64_t at = c.starts + k * kFrames * 1000000 / audio::kSampleRate;
            request(at + (k % 2 ? c.jitter : -c.jitter));
            if (k >= (c.jitter ? 40 : 1)) worst = std::max(worst, std::abs(placed - truth));
        }
        EXPECT_LE(worst, c.within)
            << "a device starting " << c.starts << " µs late, jitter " << c.jitter << " µs";
    }
}

TEST_F(Speaker, InaudibleToneIsSilenceAndNothingAliases) {
    host::speaker_tone(32000);
    host::delay(20);
    host::speaker_tone(7000);  // harmonics 21000 (kept), 35000 (dropped, would fold to 13000)
    host::delay(100);
    host::speaker_off();
    std::vector<int16_t> s = captured().samples;
    ASSERT_GE(s.size(), 48u * 120);
    for (int i = 0; i < 48 * 20; ++i) ASSERT_EQ(s[i], 0) << "frame " << i;
    std::vector<int16_t> tone(s.begin() + 48 * 30, s.begin() + 48 * 110);
    double fundamental = level_at(tone, 7000, 48000);
    EXPECT_GT(fundamental, host::audio::kSpeakerLevel / 100);  // high for the cone, yet there
    // 35000 and 49000 would fold back to 13000 and 1000.
    EXPECT_LT(level_at(tone, 13000, 48000), fundamental / 1000);
    EXPECT_LT(level_at(tone, 1000, 48000), fundamental / 1000);
    // Band-limited with the overshoot of its harmonics: a moderate level that leaves room.
    int peak = 0;
    for (int16_t v : tone) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_LT(peak, 32767 * 0.35);
}

TEST(Resample, KeepsPitchLengthAndLevel) {
    for (uint32_t rate : {8000u, 11025u, 22222u, 44100u, 96000u}) {
        SCOPED_TRACE(rate);
        std::vector<float> in(rate / 10);
        for (size_t i = 0; i < in.size(); ++i) in[i] = 0.8f * std::sin(2 * M_PI * 1000 * i / rate);
        std::vector<int16_t> out = dsp::resample(in, rate, 48000, 1.0f);
        EXPECT_EQ(out.size(), static_cast<size_t>(std::llround(in.size() * 48000.0 / rate)));
        std::vector<int16_t> middle(out.begin() + 480, out.end() - 480);
        EXPECT_NEAR(level_at(middle, 1000, 48000), 0.8, 0.01);
        // Upsampled, the tone's image at rate - 1000 Hz is filtered out.
        if (rate < 25000) {
            EXPECT_LT(level_at(middle, rate - 1000.0, 48000), 0.005);
        }
    }
    EXPECT_TRUE(dsp::resample({}, 8000, 48000, 1.0f).empty());
}

TEST(Capture, HeaderIsCompleteAfterFinish) {
    std::string path = temp_dir() + "/finish.wav";
    ASSERT_TRUE(host::audio::capture(path));
    int16_t buf[1000];
    host::audio::render(buf, 1000);
    host::audio::finish();
    host::audio::finish();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 44u + 2000u);
    uint32_t data_size;
    std::memcpy(&data_size, bytes.data() + 40, 4);
    EXPECT_EQ(data_size, 2000u);
    EXPECT_FALSE(host::audio::capture("/nonexistent-dir/x.wav"));
}

}  // namespace

// A WAV file tells its size in 32 bits: the writer stops at the most it can tell, and the file
// appears only once it is whole.
TEST(Capture, StopsAtTheMostAWavFileHoldsAndIsWholeOrAbsent) {
    host::wav::Writer sink;
    std::string error;
    ASSERT_TRUE(sink.open("/dev/null", 48000, error)) << error;
    std::vector<int16_t> second(1 << 20, 1234);
    for (uint64_t written = 0; written <= host::wav::Writer::kMaxDataBytes / 2;
         written += second.size()) {
        ASSERT_FALSE(sink.full());
        sink.write(second.data(), second.size());
    }
    EXPECT_TRUE(sink.full());
    EXPECT_TRUE(sink.close(error)) << error;

    std::string path = temp_dir() + "/whole.wav";
    std::remove(path.c_str());
    host::wav::Writer w;
    ASSERT_TRUE(w.open(path, 48000, error)) << error;
    w.write(second.data(), 100);
    EXPECT_FALSE(std::ifstream(path).good()) << "the capture is in place before it is whole";
    EXPECT_TRUE(w.close(error)) << error;
    host::wav::Sound back;
    ASSERT_TRUE(host::wav::read(path, back, error)) << error;
    EXPECT_EQ(back.samples.size(), 100u);
}
