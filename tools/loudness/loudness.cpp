/*
 * Turns 16-bit samples into loudness figures in two steps. weighted_power filters the signal into
 * one squared value per sample, and that vector is the `power` both max_momentary and integrated
 * take, with the same rate, since the rate sets their window length. All averaging is done on
 * plain power; lufs converts to decibels only to compare or return a value.
 */
#include "tools/loudness/loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace loudness {
namespace {

// The K-weighting's two analogue stages, taken to `rate` by the bilinear transform with the
// frequencies pre-warped: at 48 kHz they give the coefficients the broadcast standard lists.
constexpr double kShelfHz = 1681.974450955533;
constexpr double kShelfGainDb = 3.999843853973347;
constexpr double kShelfQ = 0.7071752369554196;
constexpr double kHighpassHz = 38.13547087602444;
constexpr double kHighpassQ = 0.5003270373238773;

// Rounded to whole frames: 19200 at 48 kHz, 17640 at 44.1 kHz. A rate of 0 or 1 gives 0, which the
// callers have to handle.
size_t window_frames(unsigned rate) {
    return static_cast<size_t>(std::llround(0.4 * rate));
}

}  // namespace

KWeighting::KWeighting(unsigned rate) {
    double k = std::tan(M_PI * kShelfHz / rate);
    double vh = std::pow(10.0, kShelfGainDb / 20);
    // About the square root of vh, so the middle term's gain lies halfway in decibels between 1
    // and vh.
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / kShelfQ + k * k;
    shelf.b0 = (vh + vb * k / kShelfQ + k * k) / a0;
    shelf.b1 = 2 * (k * k - vh) / a0;
    shelf.b2 = (vh - vb * k / kShelfQ + k * k) / a0;
    shelf.a1 = 2 * (k * k - 1) / a0;
    shelf.a2 = (1 - k / kShelfQ + k * k) / a0;

    k = std::tan(M_PI * kHighpassHz / rate);
    a0 = 1 + k / kHighpassQ + k * k;
    // 1, -2, 1 add up to 0, so a constant offset in the samples is removed entirely. These three
    // are not divided by a0, unlike the shelf's.
    highpass.b0 = 1;
    highpass.b1 = -2;
    highpass.b2 = 1;
    highpass.a1 = 2 * (k * k - 1) / a0;
    highpass.a2 = (1 - k / kHighpassQ + k * k) / a0;
}

std::vector<double> weighted_power(const std::vector<int16_t>& samples, unsigned rate) {
    // One filter runs through the whole signal in order, because each output depends on the
    // samples before it.
    KWeighting k(rate);
    std::vector<double> power(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        double y = k.run(samples[i] / 32768.0);
        power[i] = y * y;
    }
    return power;
}

double lufs(double mean_square) {
    // Tested before the logarithm. -inf also compares as below any finite gate, so silent blocks
    // drop out by themselves.
    if (mean_square <= 0) return -std::numeric_limits<double>::infinity();
    return -0.691 + 10 * std::log10(mean_square);
}

double max_momentary(const std::vector<double>& power, size_t first, size_t last, unsigned rate) {
    last = std::min(last, power.size());
    size_t window = window_frames(rate);
    if (first >= last || window == 0) return lufs(0);
    // A running sum over the window as it slides across the span; a span shorter than the
    // window fits in it whole.
    double sum = 0, best = 0;
    for (size_t i = first; i < last; ++i) {
        sum += power[i];
        // With first = 0 and a window of 4, i = 4 adds power[4] and takes off power[0], leaving
        // frames 1 to 4.
        if (i >= first + window) sum -= power[i - window];
        best = std::max(best, sum);
    }
    return lufs(best / static_cast<double>(window));
}

double integrated(const std::vector<double>& power, unsigned rate) {
    size_t window = window_frames(rate);
    size_t hop = window / 4;
    std::vector<double> blocks;
    // hop is 0 when the window is under 4 frames, and the test then prevents an endless loop. A
    // tail shorter than a window is not measured.
    for (size_t at = 0; hop > 0 && at + window <= power.size(); at += hop) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) sum += power[i];
        double mean = sum / static_cast<double>(window);
        if (lufs(mean) > -70) blocks.push_back(mean);
    }
    auto mean_of = [](const std::vector<double>& v) {
        double s = 0;
        for (double b : v) s += b;
        return v.empty() ? 0.0 : s / static_cast<double>(v.size());
    };
    // Block powers 1 and 0.01 average 0.505, or -3.66 LUFS, so the gate is -13.66; the second
    // block, at -20.69, goes and the result is -0.69. With no blocks the mean is 0 and the result
    // -inf.
    double gate = lufs(mean_of(blocks)) - 10;
    std::vector<double> kept;
    for (double b : blocks) {
        if (lufs(b) > gate) kept.push_back(b);
    }
    return lufs(mean_of(kept));
}

}  // namespace loudness
