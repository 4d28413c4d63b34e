// SPDX-License-Identifier: MIT
// One second-order filter section (a biquad), normalised (a0 = 1), run in direct form I.
#pragma once

#include <algorithm>
#include <cmath>

namespace dsp {

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // A high-pass with its corner at `hz` and quality `q`, at `rate` samples a second: the
    // analogue section by the bilinear transform, pre-warped at the corner.
    static Biquad high_pass(double hz, double q, double rate) {
        double w = 2 * M_PI * hz / rate;
        double alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        Biquad f;
        f.b0 = f.b2 = (1 + std::cos(w)) / 2 / a0;
        f.b1 = -(1 + std::cos(w)) / a0;
        f.a1 = -2 * std::cos(w) / a0;
        f.a2 = (1 - alpha) / a0;
        return f;
    }

    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // The largest of the samples it holds: 0 at rest.
    double held() const {
        return std::max({std::fabs(x1), std::fabs(x2), std::fabs(y1), std::fabs(y2)});
    }
    // Back at rest; the coefficients stay.
    void clear() { x1 = x2 = y1 = y2 = 0; }
};

}  // namespace dsp
