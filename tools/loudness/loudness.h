// SPDX-License-Identifier: MIT
// Loudness as broadcast meters read it: K-weighted mean square over 400 ms windows, in LUFS
// (loudness units relative to full scale). A mono sine of full-scale amplitude at 1 kHz reads
// -3.01 LUFS; every halving of the amplitude takes 6.02 off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/biquad.h"

namespace loudness {

// The K-weighting at `rate` Hz: the head's high shelf (about +4 dB above 2 kHz), then the
// high-pass that discounts the lowest bass.
struct KWeighting {
    dsp::Biquad shelf, highpass;
    explicit KWeighting(unsigned rate);
    double run(double x) { return highpass.run(shelf.run(x)); }
};

// The K-weighted power of every sample (full scale 32768 reads 1).
std::vector<double> weighted_power(const std::vector<int16_t>& samples, unsigned rate);

// LUFS of a K-weighted mean square; -inf for silence.
double lufs(double mean_square);

// The loudest 400 ms window over frames [first, last) of `power`, the frames outside taken as
// silence: a sound shorter than the window reads as its energy spread over 400 ms.
double max_momentary(const std::vector<double>& power, size_t first, size_t last, unsigned rate);

// The gated loudness of the whole of `power`: 400 ms blocks every 100 ms, those below -70 LUFS
// left out, then those more than 10 LU below the rest. -inf when nothing is left.
double integrated(const std::vector<double>& power, unsigned rate);

}  // namespace loudness
