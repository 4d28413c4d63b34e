// SPDX-License-Identifier: MIT
// sound_tone_match EXPECTED.wav HEARD.wav [TONES]: how well the tones of a capture keep the lengths and
// the spacing of the same game's tones in another capture (the headless run's, exact to the
// frame). Tones are found alike in both: runs of frames above a quarter of the square wave's
// level, ended by 2 ms below it. Lengths are compared tone by tone; starts by the spacing of
// tones the program timed itself (less than 600 ms apart: the moves come a second apart), since
// a window's stream starts at a moment of its own. Only the first TONES tones are compared when
// given (what follows a draw depends on the clock). Prints the median and the largest error, ms.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "formats/wav_file.h"
#include "host/audio.h"

namespace {

struct Span {
    int64_t first, last;
};

std::vector<Span> tones(const std::vector<int16_t>& s) {
    const int threshold = static_cast<int>(host::audio::kSpeakerLevel * 32767 / 4);
    const int64_t gap = host::audio::kSampleRate / 500;
    std::vector<Span> spans;
    for (int64_t i = 0; i < static_cast<int64_t>(s.size()); ++i) {
        if (std::abs(s[i]) <= threshold) continue;
        if (!spans.empty() && i - spans.back().last <= gap) {
            spans.back().last = i;
        } else {
            spans.push_back({i, i});
        }
    }
    return spans;
}

double ms(int64_t frames) {
    return 1000.0 * static_cast<double>(frames) / host::audio::kSampleRate;
}

void report(const char* what, std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    std::printf("%s error over %zu: median %.3f ms, max %.3f ms\n", what, v.size(), v[v.size() / 2],
                v.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: sound_tone_match EXPECTED.wav HEARD.wav [TONES]\n");
        return 2;
    }
    host::wav::Sound expected, heard;
    std::string error;
    for (auto [path, sound] : {std::pair{argv[1], &expected}, std::pair{argv[2], &heard}}) {
        if (!host::wav::read(path, *sound, error)) {
            std::fprintf(stderr, "sound_tone_match: cannot read '%s': %s\n", path, error.c_str());
            return 1;
        }
    }
    std::vector<Span> want = tones(expected.samples), got = tones(heard.samples);
    if (argc == 4) {
        const size_t n = std::strtoul(argv[3], nullptr, 10);
        if (want.size() > n) want.resize(n);
        if (got.size() > n) got.resize(n);
    }
    if (want.size() != got.size()) {
        std::printf("the captures differ: %zu tones expected, %zu heard\n", want.size(),
                    got.size());
        return 1;
    }
    std::vector<double> length, spacing;
    for (size_t i = 0; i < want.size(); ++i) {
        length.push_back(
            std::fabs(ms(got[i].last - got[i].first) - ms(want[i].last - want[i].first)));
        if (i == 0) continue;
        const int64_t apart = want[i].first - want[i - 1].first;
        if (ms(apart) < 600)
            spacing.push_back(std::fabs(ms(got[i].first - got[i - 1].first) - ms(apart)));
    }
    std::printf("%zu tones\n", want.size());
    report("length", length);
    report("start (spacing)", spacing);
    return 0;
}
