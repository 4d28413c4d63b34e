// SPDX-License-Identifier: MIT
// The synthesised voice files: lengths the cues allow, silent ends, no clipping, and each as the
// card plays it (one type-1 block at the time constant's rate, unclipped at full range).
#include <cmath>

#include "sound_fixture.h"
#include "tools/voices/synth.h"

using namespace sound_test;

namespace {

TEST(Voices, CuesFitTheirRolesAndStartAndEndSilent) {
    struct {
        const char* file;
        double min_s, max_s;
    } limits[] = {{"KNODATA1.DAT", 0.01, 0.08},
                  {"KNODATA2.DAT", 0.05, 0.2},
                  {"KNODATA3.DAT", 0.05, 0.2},
                  {"KNODATA4.DAT", 1.0, 2.0}};
    std::vector<voices::Cue> cues = voices::cues();
    ASSERT_EQ(cues.size(), 4u);
    for (size_t i = 0; i < cues.size(); ++i) {
        const voices::Cue& c = cues[i];
        SCOPED_TRACE(c.file);
        EXPECT_EQ(c.file, limits[i].file);
        double seconds = c.samples.size() / voices::kRate;
        EXPECT_GE(seconds, limits[i].min_s);
        EXPECT_LE(seconds, limits[i].max_s);
        // No click at either end: the sound rises from silence (even the click's sharp attack
        // takes a few samples) and dies away over its last 2 ms.
        for (size_t k = 0; k < 4; ++k) EXPECT_LE(std::abs(c.samples[k] - 128), 40) << "start " << k;
        size_t edge = static_cast<size_t>(0.002 * voices::kRate);
        for (size_t k = 0; k < edge; ++k)
            EXPECT_LE(std::abs(c.samples[c.samples.size() - 1 - k] - 128), 12) << "end " << k;
        int peak = 0;
        for (uint8_t s : c.samples) peak = std::max(peak, std::abs(s - 128));
        EXPECT_LT(peak, 127);  // never clipped
        EXPECT_GT(peak, 60);   // and loud enough to hear

        std::vector<uint8_t> file = host::voc::encode(c.samples, voices::kTimeConstant);
        EXPECT_TRUE(std::equal(host::voc::kHeader, host::voc::kHeader + 26, file.begin()));
        host::voc::Sound s = host::voc::walk(file.data() + 26, file.size() - 26);
        ASSERT_EQ(s.runs.size(), 1u);
        EXPECT_EQ(s.runs[0].rate, 22222u);
        EXPECT_EQ(s.runs[0].samples.size(), c.samples.size());
        EXPECT_EQ(s.blocks.back(), "end");
        EXPECT_EQ(file[26], 1);  // a type-1 block: save_snd keeps a voice file whole

        // Made ready for the stream, at the full range it is mixed at: nothing reaches the clamp.
        host::sound_card::Prepared p = host::sound_card::prepare(file.data() + 26,
                                                                 file.size() - 26);
        int mixed_peak = 0;
        for (int16_t v : p.voice->samples) {
            mixed_peak = std::max(mixed_peak, std::abs(static_cast<int>(v)));
        }
        EXPECT_LT(mixed_peak, 32767);
    }
}

TEST(Voices, FanfareRisesThroughItsNotes) {
    // The strongest of the arpeggio's notes in each part of the fanfare, by a bank of DFT bins.
    std::vector<uint8_t> s = voices::fanfare();
    auto level = [&](size_t from, size_t n, double hz) {
        double re = 0, im = 0;
        for (size_t i = 0; i < n; ++i) {
            double v = s[from + i] - 128.0;
            re += v * std::cos(2 * M_PI * hz * i / voices::kRate);
            im += v * std::sin(2 * M_PI * hz * i / voices::kRate);
        }
        return std::hypot(re, im);
    };
    const double notes[] = {523.25, 659.26, 783.99, 1046.5};
    const double at[] = {0.03, 0.16, 0.29, 0.6};
    for (int part = 0; part < 4; ++part) {
        SCOPED_TRACE(part);
        size_t from = static_cast<size_t>(at[part] * voices::kRate);
        size_t n = static_cast<size_t>(0.08 * voices::kRate);
        int best = 0;
        for (int k = 1; k < 4; ++k) {
            if (level(from, n, notes[k]) > level(from, n, notes[best])) best = k;
        }
        EXPECT_EQ(best, part);
    }
}

}  // namespace
