// How the speaker and the voices sound together: the speaker's cues as loud as the voices the
// card plays for the same events, nothing driven into the clamp, a speaker that is mellow like a
// small one and leaves no thump, the fanfare's inaudible gaps silent, and a line out that lets no
// offset through.
#include <cmath>
#include <memory>

#include "host/audio.h"
#include "host/backend.h"
#include "sound_fixture.h"
#include "tools/loudness/loudness.h"
#include "tools/voices/synth.h"

using namespace sound_test;

namespace {

constexpr int kFramesPerMs = 48;

// The steps of a speaker cue: a tone (0: off) for so many ms.
struct Step {
    unsigned hz;
    unsigned ms;
};
const std::vector<Step> kPick = {{500, 50}, {0, 0}};
const std::vector<Step> kMiss = {{100, 25}, {0, 0}};
const std::vector<Step> kBoardFull = {{300, 50}, {200, 50}, {100, 50}, {0, 0}};
const std::vector<Step> kFanfare = {{1000, 100}, {32000, 20}, {1000, 100}, {32000, 20}, {1000, 100},
                                    {32000, 20}, {1000, 100}, {32000, 20}, {1000, 100}, {0, 0}};

class Balance : public Headless {
protected:
    void SetUp() override { configure(true); }

    int64_t now_frame() { return host::audio::frame_at(host::backend().now_us()); }

    // Sounds a speaker cue as the game does, then lets it die away; returns its first frame.
    int64_t speaker(const std::vector<Step>& steps) {
        int64_t start = now_frame();
        for (const Step& s : steps) {
            if (s.hz)
                host::speaker_tone(s.hz);
            else
                host::speaker_off();
            if (s.ms) host::delay(s.ms);
        }
        host::delay(500);
        return start;
    }
    // Plays one of our voice files (0 for KNODATA1 ...) as the card does; returns its first frame.
    int64_t voice(size_t cue) {
        std::vector<uint8_t> file = host::voc::encode(voices::cues()[cue].samples,
                                                      voices::kTimeConstant);
        host::sound_card::Prepared p = host::sound_card::prepare(
            file.data() + host::voc::kHeaderSize, file.size() - host::voc::kHeaderSize);
        int64_t start = now_frame();
        host::audio::play_voice(start, p.voice);
        host::delay(static_cast<unsigned>(p.voice->samples.size() / kFramesPerMs + 500));
        return start;
    }
};

// The loudest 400 ms of a cue that sounds from frame `start` until `end`.
double cue_loudness(const std::vector<double>& power, int64_t start, int64_t end) {
    return loudness::max_momentary(power, static_cast<size_t>(start), static_cast<size_t>(end),
                                   48000);
}

// |DFT|^2 of s[from, from + n) at `hz`.
double bin_energy(const std::vector<int16_t>& s, int64_t from, int64_t n, double hz) {
    double re = 0, im = 0;
    for (int64_t i = 0; i < n; ++i) {
        double a = 2 * M_PI * hz * static_cast<double>(i) / 48000;
        re += s[from + i] * std::cos(a);
        im += s[from + i] * std::sin(a);
    }
    return re * re + im * im;
}

TEST_F(Balance, SpeakerCuesAreAsLoudAsTheVoicesOfTheSameEvents) {
    int64_t pick_tone = speaker(kPick), pick_voice = voice(1);
    int64_t win_tones = speaker(kFanfare), win_voice = voice(3);
    // The board-full beep sounds on the speaker also in a game with the card, among the voices
    // of picks.
    int64_t board_full = speaker(kBoardFull), end = now_frame();
    std::vector<int16_t> s = captured().samples;
    std::vector<double> power = loudness::weighted_power(s, 48000);
    // Each cue up to the next one.
    struct {
        const char* what;
        int64_t speaker, speaker_end, voice, voice_end;
    } pairs[] = {{"pick", pick_tone, pick_voice, pick_voice, win_tones},
                 {"win", win_tones, win_voice, win_voice, board_full},
                 {"board full", board_full, end, pick_voice, win_tones}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.what);
        double tone = cue_loudness(power, p.speaker, p.speaker_end);
        double voiced = cue_loudness(power, p.voice, p.voice_end);
        EXPECT_NEAR(tone, voiced, 2.0);
        EXPECT_GT(voiced, -20.0);  // the voices use their headroom
    }
    // Loud, but nothing reaches the clamp.
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_LT(peak, 32767);
    EXPECT_GT(peak, 32767 / 2);
}

TEST_F(Balance, SpeakerIsMellowAndLeavesNoThump) {
    int64_t beep = speaker({{1000, 100}, {0, 0}});
    int64_t miss = speaker(kMiss);
    int64_t unpick = speaker({{100, 50}, {0, 0}});
    std::vector<int16_t> s = captured().samples;

    // The steady middle of the beep, 50 whole periods: its harmonics hold all its energy.
    double all = 0, above = 0;
    for (int k = 1; k * 1000 < 24000; ++k) {
        double e = bin_energy(s, beep + 25 * kFramesPerMs, 50 * kFramesPerMs, k * 1000.0);
        all += e;
        if (k * 1000 > 5000) above += e;
    }
    EXPECT_LT(10 * std::log10(above / all), -20.0) << "share of the energy above 5 kHz, dB";

    // A short low tone that starts and ends on a positive half cycle: below 40 Hz (2 Hz bins over
    // half a second) next to nothing of its energy.
    struct {
        const char* what;
        int64_t start;
    } low_tones[] = {{"miss", miss}, {"unpick", unpick}};
    for (const auto& [what, start] : low_tones) {
        SCOPED_TRACE(what);
        const int64_t n = 500 * kFramesPerMs;
        double total = 0;
        for (int64_t i = 0; i < n; ++i) total += static_cast<double>(s[start + i]) * s[start + i];
        double low = bin_energy(s, start, n, 0);
        for (int hz = 2; hz < 40; hz += 2) low += 2 * bin_energy(s, start, n, hz);
        EXPECT_LT(10 * std::log10(low / (total * static_cast<double>(n))), -30.0)
            << "share below 40 Hz, dB";
    }
}

TEST_F(Balance, FanfareGapsAreSilent) {
    int64_t start = speaker(kFanfare);
    std::vector<int16_t> s = captured().samples;
    // From 5 ms into each 20 ms gap of the inaudible tone on, below -50 dB of full scale: all
    // that is left is the line out's high-pass settling, far below hearing at its low pitch.
    for (int gap = 0; gap < 4; ++gap) {
        SCOPED_TRACE(gap);
        int64_t from = start + (gap * 120 + 100 + 5) * kFramesPerMs;
        int64_t to = start + (gap * 120 + 120) * kFramesPerMs;
        int peak = 0;
        for (int64_t f = from; f < to; ++f) peak = std::max(peak, std::abs(static_cast<int>(s[f])));
        EXPECT_LE(peak, 104);
    }
}

TEST_F(Balance, LineOutLetsNoOffsetThrough) {
    // A voice whose samples sit at one level (8-bit 200 of 255) for 300 ms: the offset dies away
    // at once, and so does the step back down when it ends.
    std::vector<uint8_t> data = Blocks().sound(211, 6667, 200).end().bytes;
    host::sound_card::Prepared p = host::sound_card::prepare(data.data(), data.size());
    host::audio::play_voice(now_frame(), p.voice);
    host::delay(600);
    std::vector<int16_t> s = captured().samples;
    ASSERT_GE(s.size(), 600u * kFramesPerMs);
    EXPECT_GT(s[10], 32767 / 4);  // it starts as the step it is
    struct {
        int64_t from_ms, to_ms;
    } quiet[] = {{50, 290}, {350, 600}};
    for (const auto& q : quiet) {
        SCOPED_TRACE(q.from_ms);
        int late = 0;
        for (int64_t f = q.from_ms * kFramesPerMs; f < q.to_ms * kFramesPerMs; ++f) {
            late = std::max(late, std::abs(static_cast<int>(s[f])));
        }
        EXPECT_LE(late, 32);
    }
}

}  // namespace
