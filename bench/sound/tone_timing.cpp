// SPDX-License-Identifier: MIT
// sound_tone_timing LOG WAV: how well the captured tones keep the lengths and starts the event
// log gives them. Prints the median and the largest error, in ms, of lengths and of starts.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/wav_file.h"
#include "tests/sound/tone_spans.h"
#include "tests/support/files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sound_tone_timing LOG WAV\n");
        return 2;
    }
    host::wav::Sound wav;
    std::string error;
    if (!host::wav::read(argv[2], wav, error)) {
        std::fprintf(stderr, "sound_tone_timing: cannot read '%s': %s\n", argv[2], error.c_str());
        return 1;
    }
    auto spans = sound_test::tone_spans(test_support::read_lines(argv[1]), wav.samples);
    std::vector<double> length_err, start_err;
    for (const auto& s : spans) {
        if (s.first < 0) continue;
        length_err.push_back(std::fabs(s.length_ms() - s.logged_length));
        start_err.push_back(std::fabs(s.start_ms() - s.logged_ms));
    }
    if (length_err.empty()) {
        std::printf("no audible tones in the log\n");
        return 1;
    }
    auto report = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("%s error over %zu tones: median %.3f ms, max %.3f ms\n", what, v.size(),
                    v[v.size() / 2], v.back());
    };
    report("length", length_err);
    report("start", start_err);
    return 0;
}
