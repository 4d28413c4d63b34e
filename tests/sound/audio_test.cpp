// The audio stream: the speaker's band-limited square wave placed to the frame, the capture
// file, and voices resampled without changing their pitch or length.
#include <cmath>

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
        std::vector<int16_t> part(s.samples.begin() + starts[i], s.samples.begin() + starts[i] + 48 * 200);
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
        std::vector<int16_t> out = host::audio::resample(in, rate, 48000, 1.0f);
        EXPECT_EQ(out.size(), static_cast<size_t>(std::llround(in.size() * 48000.0 / rate)));
        std::vector<int16_t> middle(out.begin() + 480, out.end() - 480);
        EXPECT_NEAR(level_at(middle, 1000, 48000), 0.8, 0.01);
        // Upsampled, the tone's image at rate - 1000 Hz is filtered out.
        if (rate < 25000) {
            EXPECT_LT(level_at(middle, rate - 1000.0, 48000), 0.005);
        }
    }
    EXPECT_TRUE(host::audio::resample({}, 8000, 48000, 1.0f).empty());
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
