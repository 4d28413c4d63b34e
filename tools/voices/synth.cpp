// SPDX-License-Identifier: MIT
// Additive synthesis with smooth envelopes. Every cue starts and ends at the 8-bit silence
// value 128, and the 8-bit rounding is dithered, so no cue clicks and quiet tails stay smooth.
// The noise source has a fixed seed: the build makes the same files every time.
#include "tools/voices/synth.h"

#include <algorithm>
#include <cmath>

namespace voices {
namespace {

constexpr double kTwoPi = 2 * M_PI;

size_t frames(double seconds) {
    return static_cast<size_t>(std::lround(seconds * kRate));
}

// A small deterministic noise source, -1..1.
struct Noise {
    uint32_t state = 0x1234567u;
    double next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 23) - 1.0;
    }
};

// A rise over `attack` seconds (half a cosine), then an exponential decay with `tau`, and a
// cosine fade over the last `release` seconds of `length`.
double envelope(double t, double length, double attack, double tau, double release) {
    double a = t < attack ? 0.5 - 0.5 * std::cos(M_PI * t / attack) : 1.0;
    double d = tau > 0 ? std::exp(-std::max(0.0, t - attack) / tau) : 1.0;
    double left = length - t;
    double r = left < release ? 0.5 - 0.5 * std::cos(M_PI * std::max(0.0, left) / release) : 1.0;
    return a * d * r;
}

// -1..1 to 8-bit unsigned, dithered (triangular, one step wide), ends pinned to silence.
std::vector<uint8_t> to_u8(const std::vector<double>& s) {
    Noise n;
    n.state = 0xC0FFEEu;
    std::vector<uint8_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        double dither = (n.next() + n.next()) * 0.5;
        long v = std::lround(128 + std::clamp(s[i], -1.0, 1.0) * 127 + dither);
        out[i] = static_cast<uint8_t>(std::clamp(v, 0L, 255L));
    }
    if (!out.empty()) out.front() = out.back() = 128;
    return out;
}

// A tone of harmonics `amps` (1st, 2nd, ...) on a frequency that glides from f0 to f1.
void add_tone(std::vector<double>& s, size_t start, double length, double f0, double f1,
              const std::vector<double>& amps, double gain, double attack, double tau,
              double release, double vibrato = 0) {
    size_t n = frames(length);
    if (s.size() < start + n) s.resize(start + n, 0.0);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = i / kRate;
        double f = f0 + (f1 - f0) * std::min(1.0, t / length);
        f *= 1 + vibrato * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.15);
        phase += kTwoPi * f / kRate;
        double v = 0;
        for (size_t k = 0; k < amps.size(); ++k) {
            // Upper harmonics fade faster than the fundamental, as in a struck or blown note.
            double fade = tau > 0 ? std::exp(-t * k / (tau * 2)) : 1.0;
            if ((k + 1) * f < kRate / 2 * 0.9) v += amps[k] * fade * std::sin((k + 1) * phase);
        }
        s[start + i] += gain * envelope(t, length, attack, tau, release) * v;
    }
}

}  // namespace

std::vector<uint8_t> click() {
    // A short knock: a damped 2.4 kHz resonance over a faint noise burst, 45 ms.
    double length = 0.045;
    std::vector<double> s(frames(length), 0.0);
    Noise noise;
    double lp = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = i / kRate;
        lp += 0.35 * (noise.next() - lp);
        s[i] = 0.25 * lp * envelope(t, length, 0.0004, 0.004, 0.01);
    }
    add_tone(s, 0, length, 2400, 2100, {1.0, 0.0, 0.35}, 0.75, 0.0006, 0.007, 0.012);
    add_tone(s, 0, length, 900, 850, {1.0}, 0.25, 0.0008, 0.01, 0.012);
    return to_u8(s);
}

std::vector<uint8_t> pick() {
    // A bright "ding": a quick upward lift into 1320 Hz with bell-like partials, 180 ms.
    std::vector<double> s;
    add_tone(s, 0, 0.18, 1180, 1320, {1.0, 0.45, 0.25, 0.12, 0.06}, 0.55, 0.003, 0.06, 0.04);
    add_tone(s, frames(0.012), 0.16, 1980, 1980, {1.0}, 0.15, 0.004, 0.04, 0.04);
    return to_u8(s);
}

std::vector<uint8_t> unpick() {
    // A soft, falling "boop": 440 Hz gliding down to 300 Hz, mellow, 170 ms.
    std::vector<double> s;
    add_tone(s, 0, 0.17, 440, 300, {1.0, 0.3, 0.08}, 0.6, 0.012, 0.09, 0.06);
    return to_u8(s);
}

std::vector<uint8_t> fanfare() {
    // A rising arpeggio C5 E5 G5 into a held C major chord an octave up, brassy, 1.45 s.
    const std::vector<double> brass = {1.0, 0.6, 0.42, 0.3, 0.2, 0.12, 0.07};
    std::vector<double> s;
    const double notes[] = {523.25, 659.26, 783.99};
    for (int i = 0; i < 3; ++i) {
        add_tone(s, frames(0.13 * i), 0.16, notes[i], notes[i], brass, 0.32, 0.008, 0.2, 0.04);
    }
    size_t hold = frames(0.39);
    const double chord[] = {1046.5, 1318.5, 1568.0};
    const double gains[] = {0.30, 0.18, 0.16};
    for (int i = 0; i < 3; ++i) {
        add_tone(s, hold, 1.06, chord[i], chord[i], brass, gains[i], 0.012, 0.9, 0.35, 0.004);
    }
    // Headroom: the chord's peaks stay below full scale.
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    if (peak > 0.9)
        for (double& v : s) v *= 0.9 / peak;
    return to_u8(s);
}

std::vector<Cue> cues() {
    return {{"KNODATA1.DAT", click()},
            {"KNODATA2.DAT", pick()},
            {"KNODATA3.DAT", unpick()},
            {"KNODATA4.DAT", fanfare()}};
}

}  // namespace voices
