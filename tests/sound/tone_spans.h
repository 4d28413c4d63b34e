// SPDX-License-Identifier: MIT
// Where the speaker's tones lie in a capture: for each tone the event log names, the first and
// last frame whose level passes a quarter of the square wave's, near the logged moment.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "host/audio.h"

namespace sound_test {

struct ToneSpan {
    unsigned hz = 0;
    int64_t logged_ms = 0;          // when the log says it started
    int64_t logged_length = 0;      // ms until the next tone change
    int64_t first = -1, last = -1;  // frames in the capture
    double length_ms() const { return (last - first + 1) / 48.0; }
    double start_ms() const { return first / 48.0; }
};

// Audible tones of the log (a tone above the hearing range, 32000 Hz, counts as a change only).
inline std::vector<ToneSpan> tone_spans(const std::vector<std::string>& log,
                                        const std::vector<int16_t>& wav) {
    struct Change {
        int64_t ms;
        unsigned hz;
    };
    std::vector<Change> changes;
    for (const std::string& line : log) {
        std::istringstream in(line);
        int64_t ms;
        std::string kind, arg;
        if (!(in >> ms >> kind >> arg) || kind != "tone") continue;
        changes.push_back({ms, arg == "off" ? 0u : static_cast<unsigned>(std::stoul(arg))});
    }
    std::vector<ToneSpan> spans;
    const int threshold = static_cast<int>(host::audio::kSpeakerLevel * 32767 / 4);
    for (size_t i = 0; i + 1 < changes.size(); ++i) {
        if (changes[i].hz == 0 || changes[i].hz >= 20000) continue;
        ToneSpan s;
        s.hz = changes[i].hz;
        s.logged_ms = changes[i].ms;
        s.logged_length = changes[i + 1].ms - changes[i].ms;
        int64_t from = std::max<int64_t>(0, s.logged_ms * 48 - 48);
        int64_t to = std::min<int64_t>(static_cast<int64_t>(wav.size()),
                                       changes[i + 1].ms * 48 + 48);
        for (int64_t f = from; f < to; ++f) {
            if (std::abs(wav[f]) > threshold) {
                if (s.first < 0) s.first = f;
                s.last = f;
            }
        }
        spans.push_back(s);
    }
    return spans;
}

}  // namespace sound_test
