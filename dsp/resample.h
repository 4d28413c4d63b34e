// SPDX-License-Identifier: MIT
// Sound taken at one rate, brought to another.
#pragma once

#include <cstdint>
#include <vector>

namespace dsp {

// `samples` (-1..1) taken at `from` Hz, resampled to `to` Hz with a windowed-sinc filter and
// scaled by `gain` to 16-bit; the result has round(n * to / from) frames (none when either rate
// is 0).
std::vector<int16_t> resample(const std::vector<float>& samples, uint32_t from, uint32_t to,
                              float gain);

}  // namespace dsp
