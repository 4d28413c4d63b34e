// sound_cue_loudness LOG WAV [DATA]: how loud each cue of a game's audio capture is. The event
// log says where every cue lies: a run of speaker tones up to "tone off", or a voice from
// "voice start" to "voice end" (named after the voice file of DATA that has its length). Each
// cue reads as its loudest 400 ms window (LUFS), the capture outside the cue taken as silence.
// Prints, for every kind of cue, how often it sounded and its median loudness; for the speaker's
// cues also how much of their energy lies above 5 kHz (harshness) and below 40 Hz (a thump);
// then the speaker's cues against the voices', as energy means, and the whole capture's gated
// loudness.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/sound_card.h"
#include "formats/wav_file.h"
#include "tools/loudness/loudness.h"

namespace {

constexpr int kFramesPerMs = 48;
constexpr int64_t kTailMs = 100;  // what sounds on after a cue ends (fades, filter tails)

struct Cue {
    std::string name;
    bool speaker = false;
    int64_t start_ms = 0, end_ms = 0, next_ms = -1;   // next: when the next cue starts
    std::vector<std::pair<unsigned, int64_t>> tones;  // Hz and length in ms
};

std::string tone_name(const std::vector<std::pair<unsigned, int64_t>>& tones) {
    static const std::map<std::string, std::string> known = {
        {"1000/10", "button down"},
        {"500/10", "button up"},
        {"500/50", "pick"},
        {"100/50", "unpick"},
        {"100/25", "miss"},
        {"500/25", "hit"},
        {"300/50 200/50 100/50", "board full"},
        {"1000/100 32000/20 1000/100 32000/20 1000/100 32000/20 1000/100 32000/20 1000/100", "win"},
    };
    std::string key;
    for (const auto& [hz, ms] : tones) {
        key += (key.empty() ? "" : " ") + std::to_string(hz) + "/" + std::to_string(ms);
    }
    auto it = known.find(key);
    return "speaker " + (it != known.end() ? it->second : key);
}

// Voice lengths in frames, as the log gives them, to the cue each voice file is played for.
std::map<uint32_t, std::string> voice_names(const std::string& data) {
    const char* files[][2] = {{"KNODATA1.DAT", "button"},
                              {"KNODATA2.DAT", "pick, hit"},
                              {"KNODATA3.DAT", "unpick, miss"},
                              {"KNODATA4.DAT", "win"}};
    std::map<uint32_t, std::string> names;
    for (const auto& f : files) {
        std::ifstream in(data + "/" + f[0], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        if (bytes.size() <= 26) continue;
        uint32_t frames = host::sound_card::prepare(bytes.data() + 26, bytes.size() - 26).frames;
        names[frames] = std::string("voice ") + f[1];
    }
    return names;
}

std::vector<Cue> cues_of(const char* log_path, const std::map<uint32_t, std::string>& voices) {
    std::ifstream in(log_path);
    std::vector<Cue> cues;
    Cue tone;  // the speaker cue being gathered
    int64_t tone_at = -1;
    unsigned tone_hz = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        int64_t ms;
        std::string kind, what;
        if (!(words >> ms >> kind)) continue;
        words >> what;
        if (kind == "tone") {
            if (tone_at >= 0)
                tone.tones.emplace_back(tone_hz, ms - tone_at);
            else {
                tone = Cue{};
                tone.speaker = true;
                tone.start_ms = ms;
            }
            if (what == "off") {
                tone.end_ms = ms;
                tone.name = tone_name(tone.tones);
                cues.push_back(tone);
                tone_at = -1;
            } else {
                tone_at = ms;
                tone_hz = static_cast<unsigned>(std::stoul(what));
            }
        } else if (kind == "voice" && what == "start") {
            uint32_t frames = 0;
            words >> frames;
            auto it = voices.find(frames);
            Cue voice;
            voice.name = it != voices.end() ? it->second
                                            : "voice of " + std::to_string(frames) + " frames";
            voice.start_ms = ms;
            cues.push_back(voice);
        } else if (kind == "voice" && what == "end" && !cues.empty() && !cues.back().speaker) {
            cues.back().end_ms = ms;
        }
    }
    for (size_t i = 0; i + 1 < cues.size(); ++i) cues[i].next_ms = cues[i + 1].start_ms;
    return cues;
}

// How a speaker cue's energy spreads, in dB of the whole: above 5 kHz (harshness) and below
// 40 Hz (a thump: no small speaker gives it, and a tone that starts on a positive half cycle
// leaves one). From the spectrum of the cue's span and tail, zero-padded to a power of two for a
// radix-2 FFT.
struct Spread {
    double above_5k = NAN, below_40 = NAN;
};

Spread spread(const std::vector<int16_t>& s, int64_t first, int64_t last) {
    size_t n = 1;
    while (n < static_cast<size_t>(std::max<int64_t>(last - first, 1))) n *= 2;
    std::vector<std::complex<double>> x(n);
    for (int64_t i = first; i < last; ++i) x[static_cast<size_t>(i - first)] = s[i];
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len *= 2) {
        std::complex<double> step = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                std::complex<double> a = x[i + k], b = x[i + k + len / 2] * w;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
            }
        }
    }
    double above = 0, below = 0, total = 0;
    for (size_t b = 0; b <= n / 2; ++b) {
        double e = std::norm(x[b]), hz = static_cast<double>(b) * 48000.0 / static_cast<double>(n);
        total += e;
        if (hz > 5000) above += e;
        if (hz < 40) below += e;
    }
    Spread r;
    if (total > 0) {
        r.above_5k = 10 * std::log10(above / total);
        r.below_40 = 10 * std::log10(std::max(below / total, 1e-12));
    }
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? NAN : v[v.size() / 2];
}

// The energy mean of loudness readings.
double energy_mean(const std::vector<double>& v) {
    double sum = 0;
    for (double l : v) sum += std::pow(10.0, (l + 0.691) / 10);
    return v.empty() ? NAN : loudness::lufs(sum / static_cast<double>(v.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: sound_cue_loudness LOG WAV [DATA]\n");
        return 2;
    }
    host::wav::Sound wav;
    std::string error;
    if (!host::wav::read(argv[2], wav, error) || wav.rate != 48000) {
        std::fprintf(stderr, "sound_cue_loudness: cannot read '%s': %s\n", argv[2],
                     error.empty() ? "not at 48000 Hz" : error.c_str());
        return 1;
    }
    std::vector<Cue> cues = cues_of(
        argv[1], argc == 4 ? voice_names(argv[3]) : std::map<uint32_t, std::string>{});
    std::vector<double> power = loudness::weighted_power(wav.samples, wav.rate);
    const auto frames = static_cast<int64_t>(wav.samples.size());

    struct Kind {
        bool speaker = false;
        std::vector<double> lufs, bright, thump;
    };
    std::map<std::string, Kind> kinds;
    std::vector<double> speaker_all, voice_all;
    for (const Cue& c : cues) {
        int64_t until = c.end_ms + kTailMs;
        if (c.next_ms >= 0) until = std::min(until, c.next_ms);
        int64_t first = std::min(c.start_ms * kFramesPerMs, frames);
        int64_t last = std::min(until * kFramesPerMs, frames);
        double l = loudness::max_momentary(power, first, last, wav.rate);
        Kind& k = kinds[c.name];
        k.speaker = c.speaker;
        k.lufs.push_back(l);
        (c.speaker ? speaker_all : voice_all).push_back(l);
        if (c.speaker && k.bright.size() < 3) {
            Spread sp = spread(wav.samples, first, last);
            k.bright.push_back(sp.above_5k);
            k.thump.push_back(sp.below_40);
        }
    }
    std::printf("%-22s %5s %10s %10s %10s %12s %12s\n", "cue", "count", "LUFS", "min", "max",
                "above 5 kHz", "below 40 Hz");
    for (const auto& [name, k] : kinds) {
        auto [lo, hi] = std::minmax_element(k.lufs.begin(), k.lufs.end());
        std::printf("%-22s %5zu %10.1f %10.1f %10.1f", name.c_str(), k.lufs.size(), median(k.lufs),
                    *lo, *hi);
        if (k.speaker) std::printf(" %9.1f dB %9.1f dB", median(k.bright), median(k.thump));
        std::printf("\n");
    }
    double s = energy_mean(speaker_all), v = energy_mean(voice_all);
    std::printf("speaker cues %.1f LUFS (%zu), voice cues %.1f LUFS (%zu)", s, speaker_all.size(),
                v, voice_all.size());
    if (!speaker_all.empty() && !voice_all.empty())
        std::printf(": speaker %+.1f dB against the voices", s - v);
    std::printf("\nwhole capture, gated: %.1f LUFS\n", loudness::integrated(power, wav.rate));
    return 0;
}
