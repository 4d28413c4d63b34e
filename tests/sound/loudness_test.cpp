// SPDX-License-Identifier: MIT
// The loudness meter the balance tests and benchmarks rely on: the weighting at 48 kHz as the
// broadcast standard lists it, the reading of a reference sine, short sounds spread over the
// 400 ms window, and the two gates of the integrated reading.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "tools/loudness/loudness.h"

namespace {

std::vector<int16_t> sine(double hz, double amplitude, double seconds, unsigned rate = 48000) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<int16_t>(
            std::lrint(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate)));
    }
    return s;
}

TEST(Loudness, WeightingAt48kHzIsTheStandardOne) {
    loudness::KWeighting k(48000);
    const double shelf[] = {1.53512485958697, -2.69169618940638, 1.19839281085285,
                            -1.69065929318241, 0.73248077421585};
    const double highpass[] = {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    const dsp::Biquad* stages[] = {&k.shelf, &k.highpass};
    const double* expected[] = {shelf, highpass};
    for (int s = 0; s < 2; ++s) {
        const dsp::Biquad& b = *stages[s];
        const double got[] = {b.b0, b.b1, b.b2, b.a1, b.a2};
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(got[i], expected[s][i], 1e-8) << "stage " << s << " coefficient " << i;
        }
    }
}

// The gain of the standard's 48 kHz weighting at `hz`, in dB, from its listed coefficients.
double standard_gain_db(double hz) {
    const double stages[2][5] = {{1.53512485958697, -2.69169618940638, 1.19839281085285,
                                  -1.69065929318241, 0.73248077421585},
                                 {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621}};
    std::complex<double> z = std::polar(1.0, -2 * M_PI * hz / 48000), h = 1;
    for (const auto& c : stages)
        h *= (c[0] + c[1] * z + c[2] * z * z) / (1.0 + c[3] * z + c[4] * z * z);
    return 20 * std::log10(std::abs(h));
}

TEST(Loudness, ReadsSinesAndShortSounds) {
    struct {
        double hz, amplitude, seconds;
        unsigned rate;
        double lufs;
    } cases[] = {
        {997, 1.0, 1.0, 48000, -3.01},   // the reference: full scale, mono
        {997, 0.1, 1.0, 48000, -23.01},  // 20 dB down
        {997, 1.0, 1.0, 44100, -3.01},   // the weighting follows the rate
        {997, 1.0, 0.1, 48000, -9.03},   // a quarter of the window: 6 dB less
        // The treble lifted and the deep bass taken down, as the standard weights them.
        {4000, 1.0, 1.0, 48000, -3.01 + standard_gain_db(4000) - standard_gain_db(997)},
        {60, 1.0, 1.0, 48000, -3.01 + standard_gain_db(60) - standard_gain_db(997)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        SCOPED_TRACE(c.seconds);
        std::vector<int16_t> s = sine(c.hz, c.amplitude, c.seconds, c.rate);
        s.resize(s.size() + c.rate, 0);  // and silence after it
        std::vector<double> p = loudness::weighted_power(s, c.rate);
        EXPECT_NEAR(loudness::max_momentary(p, 0, p.size(), c.rate), c.lufs, 0.1);
    }
    EXPECT_TRUE(std::isinf(loudness::max_momentary({}, 0, 0, 48000)));
}

TEST(Loudness, IntegratedReadingGatesSilenceAndQuietParts) {
    std::vector<int16_t> loud = sine(997, 0.1, 4.0);
    double alone = loudness::integrated(loudness::weighted_power(loud, 48000), 48000);
    EXPECT_NEAR(alone, -23.01, 0.1);
    // Silence as long again is below the absolute gate; a part 30 dB quieter below the relative
    // one: neither counts (only the blocks across the boundary, in part), where a plain mean
    // would read 3 dB lower.
    std::vector<int16_t> with_silence = loud;
    with_silence.resize(loud.size() * 2, 0);
    std::vector<int16_t> with_quiet = loud;
    std::vector<int16_t> quiet = sine(997, 0.0032, 4.0);
    with_quiet.insert(with_quiet.end(), quiet.begin(), quiet.end());
    for (const auto& s : {with_silence, with_quiet}) {
        EXPECT_NEAR(loudness::integrated(loudness::weighted_power(s, 48000), 48000), alone, 0.3);
    }
    EXPECT_TRUE(std::isinf(loudness::integrated(std::vector<double>(48000, 0.0), 48000)));
}

}  // namespace
