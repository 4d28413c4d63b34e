// SPDX-License-Identifier: MIT
#include "dsp/resample.h"

#include <algorithm>
#include <cmath>

namespace dsp {

std::vector<int16_t> resample(const std::vector<float>& in, uint32_t from, uint32_t to,
                              float gain) {
    std::vector<int16_t> out;
    if (from == 0 || to == 0 || in.empty()) return out;
    auto to16 = [gain](double v) {
        // Clamped before the cast, so that a loud sample sticks at the limit and does not wrap
        // round.
        return static_cast<int16_t>(std::lrint(std::clamp(v * gain * 32767.0, -32768.0, 32767.0)));
    };
    size_t n = static_cast<size_t>(std::llround(static_cast<double>(in.size()) * to / from));
    out.resize(n);
    if (from == to) {
        for (size_t j = 0; j < n; ++j) out[j] = to16(in[j]);
        return out;
    }
    // A windowed sinc (Blackman) with kZeros zero crossings a side, cut off a little below the
    // lower of the two Nyquist frequencies, tabulated at kPhases fractional positions.
    constexpr int kZeros = 8;
    constexpr int kPhases = 256;
    double ratio = static_cast<double>(to) / from;
    // Going down, the cutoff follows the output rate. 44100 to 22050 gives ratio 0.5, fc 0.23,
    // half 18 and 36 taps; any rate going up gives fc 0.46, half 9 and 18 taps.
    double fc = 0.5 * std::min(1.0, ratio) * 0.92;  // cycles a source sample
    int half = static_cast<int>(std::ceil(kZeros / (2 * fc)));
    int taps = 2 * half;
    // One row more than kPhases, because a fraction just under 1 rounds to phase 256 below.
    std::vector<float> kernel(static_cast<size_t>(kPhases + 1) * taps);
    for (int p = 0; p <= kPhases; ++p) {
        double frac = static_cast<double>(p) / kPhases;
        double sum = 0;
        float* k = &kernel[static_cast<size_t>(p) * taps];
        for (int t = 0; t < taps; ++t) {
            // Distance from the output position to the source sample under tap t; tap half - 1
            // lies on sample i0, matching `first` below.
            double x = (t - half + 1) - frac;
            double u = x / half;
            double w = std::fabs(u) >= 1
                           ? 0
                           : 0.42 + 0.5 * std::cos(M_PI * u) + 0.08 * std::cos(2 * M_PI * u);
            double arg = 2 * fc * x;
            double s = arg == 0 ? 1 : std::sin(M_PI * arg) / (M_PI * arg);
            k[t] = static_cast<float>(2 * fc * s * w);
            sum += k[t];
        }
        // Each phase has a slightly different sum; without this a constant level would ripple from
        // one output sample to the next.
        for (int t = 0; t < taps; ++t) k[t] = static_cast<float>(k[t] / sum);  // unity gain at DC
    }
    int64_t size = static_cast<int64_t>(in.size());
    for (size_t j = 0; j < n; ++j) {
        double pos = j / ratio;
        int64_t i0 = static_cast<int64_t>(std::floor(pos));
        int p = static_cast<int>(std::lrint((pos - i0) * kPhases));
        const float* k = &kernel[static_cast<size_t>(p) * taps];
        int64_t first = i0 - half + 1;
        // Taps that fall before the start or past the end of the input are skipped, which counts
        // those samples as silence.
        int t0 = first < 0 ? static_cast<int>(-first) : 0;
        int t1 = first + taps > size ? static_cast<int>(size - first) : taps;
        double acc = 0;
        for (int t = t0; t < t1; ++t) acc += in[first + t] * k[t];
        out[j] = to16(acc);
    }
    return out;
}

}  // namespace dsp
