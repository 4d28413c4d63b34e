// SPDX-License-Identifier: MIT
// The audio stream: the speaker's square wave and the card's voice, mixed sample by sample on
// the stream's own timeline. Changes arrive from the main thread stamped with the frame they
// belong to; render() applies each at exactly that frame.
//
// All state sits behind one mutex. render() holds it for one buffer (a copy loop over at most a
// few thousand frames); the main thread holds it only to queue a change.
#include "host/audio.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>

#include "dsp/biquad.h"
#include "cli/quote.h"
#include "formats/wav_file.h"
#include "host/machine.h"

namespace host::audio {
namespace {

// ---- The speaker's band-limited square wave ----

// A PC speaker is a small paper cone in the case: it hardly moves below its resonance, which it
// lifts a little, and it cannot follow the square's steep edges, so its top rolls off early.
// Its response (magnitude) at `hz`: a resonant second-order high-pass times a second-order
// low-pass.
double cone(double hz) {
    constexpr double kResonanceHz = 350, kResonanceQ = 1.1;
    constexpr double kRollOffHz = 3200, kRollOffQ = 0.8;
    auto section = [](double f, double q) { return 1 / std::hypot(1 - f * f, f / q); };
    double low = hz / kResonanceHz, high = hz / kRollOffHz;
    return low * low * section(low, kResonanceQ) * section(high, kRollOffQ);
}

// One period of the wave as the speaker gives it, summed from the square's odd harmonics below
// kTopHarmonicHz, each at the cone's response, so that nothing reaches past the Nyquist frequency
// to fold back: a tone whose fundamental is already above it (the 32000 Hz "silent" tone) has no
// harmonics at all and renders as silence. Shaping the steady wave, rather than filtering the
// stream, keeps every tone's start and end on the frames the program gave them: the cone's
// resonance would ring on past the end.
constexpr int kTableBits = 12;
constexpr int kTableSize = 1 << kTableBits;
constexpr double kTopHarmonicHz = 20000;
using Table = std::vector<float>;  // kTableSize + 1 entries, the last repeating the first

std::shared_ptr<const Table> make_table(unsigned hz) {
    if (hz == 0 || hz >= kTopHarmonicHz) return nullptr;
    static const std::vector<double>& sine = *[] {
        auto* s = new std::vector<double>(kTableSize);
        for (int i = 0; i < kTableSize; ++i) (*s)[i] = std::sin(2 * M_PI * i / kTableSize);
        return s;
    }();
    auto table = std::make_shared<Table>(kTableSize + 1, 0.0f);
    std::vector<double> sum(kTableSize, 0.0);
    for (unsigned k = 1; k * static_cast<double>(hz) < kTopHarmonicHz && k < kTableSize / 2;
         k += 2) {
        double a = 4 / M_PI / k * cone(k * static_cast<double>(hz));
        for (int i = 0; i < kTableSize; ++i)
            sum[i] += a * sine[(static_cast<uint64_t>(k) * i) & (kTableSize - 1)];
    }
    for (int i = 0; i < kTableSize; ++i) (*table)[i] = static_cast<float>(sum[i] * kSpeakerLevel);
    (*table)[kTableSize] = (*table)[0];
    return table;
}

// Tone starts, stops and changes fade over this many frames, beginning at the stamped frame: a
// start and an end shift alike, so a tone keeps its length to the frame.
constexpr int kRamp = 16;

struct Oscillator {
    std::shared_ptr<const Table> table;  // null: silent
    uint32_t phase = 0;                  // a period is 2^32
    uint32_t step = 0;
    float gain = 0;  // 0..1, moving by 1/kRamp a frame
    float slope = 0;

    float next() {
        gain = std::clamp(gain + slope, 0.0f, 1.0f);
        if (!table) return 0;
        uint32_t i = phase >> (32 - kTableBits);
        float frac = static_cast<float>(phase & ((1u << (32 - kTableBits)) - 1)) /
                     (1u << (32 - kTableBits));
        float v = (*table)[i] + ((*table)[i + 1] - (*table)[i]) * frac;
        phase += step;
        return v * gain;
    }
};

// ---- The line out ----

// A second-order high-pass after the mix, at a corner below anything the cone or the voices
// give: it holds back DC, and the slow push of a short low tone that starts and ends on a
// positive half cycle (a thump that no small speaker would make).
constexpr double kLineOutHz = 60, kLineOutQ = M_SQRT1_2;

// Holding less than a thousandth of a 16-bit step the line out is as good as at rest, and
// silence may be rendered without it.
bool settled(const dsp::Biquad& line_out) {
    return line_out.held() < 1e-3;
}

struct ToneChange {
    int64_t frame;
    unsigned hz;
    std::shared_ptr<const Table> table;
};

// A long run with nobody rendering (headless without capture) must not pile up tone changes:
// past this many, the older half collapses into its last change.
constexpr size_t kMaxQueuedTones = 4096;

// The latency grows by half again as much as a sound came late, up to this: a machine so busy
// that it held the program up once is likely to again, for as long or a little longer, and a
// little more delay keeps the sounds as the program timed them.
constexpr int64_t kMostAddedLatency = kSampleRate / 4;

// ---- The voice ----

struct PlayingVoice {
    std::shared_ptr<const Voice> voice;
    int64_t pos = 0;
    int64_t skip_at = -1, skip_to = 0;  // a broken-off loop: at skip_at go on from skip_to
    bool break_loop = false;            // asked for before the voice started
};

struct Engine {
    std::mutex mutex;
    int64_t frame = 0;  // the next frame to render

    std::deque<ToneChange> tones;
    unsigned hz = 0;
    int64_t late = 0;  // frames the speaker's changes move back by, since a tone came late
    // Sounds stamped for a frame already rendered (the program's thread held up for longer than
    // the latency): how many, and the most frames one came after its frame.
    int64_t late_sounds = 0, most_late = 0;
    Oscillator current, fading;
    dsp::Biquad line_out = dsp::Biquad::high_pass(kLineOutHz, kLineOutQ, kSampleRate);

    PlayingVoice voice;  // voice.voice null: none
    PlayingVoice next;   // waiting for next_frame
    int64_t next_frame = 0;
    bool paused = false;
    std::atomic<uint16_t>* status = nullptr;  // of the last voice played

    wav::Writer capture;
    std::string capture_path;

    std::map<unsigned, std::shared_ptr<const Table>> tables;  // main thread only
};

Engine& engine() {
    static Engine& e = *new Engine;
    return e;
}

// Nothing sounds, the line out is at rest, and nothing is to start before frame `end`; e.mutex
// held.
bool still_until(const Engine& e, int64_t end) {
    return !e.current.table && (!e.fading.table || e.fading.gain == 0.0f) && !e.voice.voice &&
           (!e.next.voice || e.next_frame >= end) &&
           (e.tones.empty() || e.tones.front().frame >= end) && settled(e.line_out);
}

std::atomic<int64_t> origin_us{0};
std::atomic<int64_t> latency{0};

void apply_tone(Engine& e, const ToneChange& c) {
    if (c.hz == e.hz) return;
    e.hz = c.hz;
    e.fading = e.current;
    e.fading.slope = -1.0f / kRamp;
    e.current = Oscillator{};
    e.current.table = c.table;
    e.current.step = static_cast<uint32_t>((static_cast<uint64_t>(c.hz) << 32) / kSampleRate);
    e.current.slope = 1.0f / kRamp;
}

void set_skip(PlayingVoice& p) {
    p.break_loop = false;
    for (const Voice::Loop& l : p.voice->loops) {
        if (p.pos < l.start || p.pos >= l.end || l.period <= 0) continue;
        int64_t boundary = l.start + ((p.pos - l.start) / l.period + 1) * l.period;
        if (boundary < l.end) {
            p.skip_at = boundary;
            p.skip_to = l.end;
        }
        return;
    }
}

// The voice that plays ended: its status word goes to 0 unless another voice waits.
void voice_ended(Engine& e) {
    e.voice = PlayingVoice{};
    if (!e.next.voice && e.status) e.status->store(0);
}

int16_t voice_sample(Engine& e, int64_t f) {
    if (e.next.voice && e.next_frame <= f) {
        e.voice = std::move(e.next);
        e.next = PlayingVoice{};
        if (e.voice.break_loop) set_skip(e.voice);
    }
    if (!e.voice.voice || e.paused) return 0;
    const std::vector<int16_t>& s = e.voice.voice->samples;
    if (e.voice.pos >= static_cast<int64_t>(s.size())) {
        voice_ended(e);
        return 0;
    }
    int16_t v = s[e.voice.pos++];
    if (e.voice.pos == e.voice.skip_at) {
        e.voice.pos = e.voice.skip_to;
        e.voice.skip_at = -1;
    }
    // Ended with this very sample: the status word reads 0 from the next frame on.
    if (e.voice.pos >= static_cast<int64_t>(s.size())) voice_ended(e);
    return v;
}

}  // namespace

void reset() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.frame = 0;
    e.tones.clear();
    e.hz = 0;
    e.late = e.late_sounds = e.most_late = 0;
    e.current = e.fading = Oscillator{};
    if (e.status && (e.voice.voice || e.next.voice)) e.status->store(0);
    e.voice = e.next = PlayingVoice{};
    e.paused = false;
    e.status = nullptr;
}

void set_origin(int64_t us_at_frame0, int64_t latency_frames) {
    origin_us.store(us_at_frame0);
    latency.store(latency_frames);
}

int64_t follow_device(int64_t placed_us, int64_t measured_us, int64_t buffer_us) {
    const int64_t off = measured_us - placed_us;
    if (off > buffer_us || off < -buffer_us) return measured_us;
    return placed_us + off / 8;
}

int64_t latency_us() {
    return latency.load() * 1000000 / kSampleRate;
}

int64_t frame_at(int64_t us) {
    int64_t t = us - origin_us.load();
    // Floor, also before the origin.
    int64_t scaled = t * kSampleRate;
    int64_t f = scaled / 1000000;
    if (scaled % 1000000 < 0) --f;
    return f + latency.load();
}

namespace {

std::shared_ptr<const Table> table_for(Engine& e, unsigned hz) {
    std::shared_ptr<const Table> table;
    {
        auto it = e.tables.find(hz);
        if (it != e.tables.end()) {
            table = it->second;
        } else {
            table = make_table(hz);
            e.tables.emplace(hz, table);
        }
    }
    return table;
}

void came_late(Engine& e, int64_t frames) {
    ++e.late_sounds;
    e.most_late = std::max(e.most_late, frames);
}

// Queues a speaker change at `frame`; e.mutex held.
void queue_tone(Engine& e, int64_t frame, unsigned hz, std::shared_ptr<const Table> table) {
    if (e.tones.size() >= kMaxQueuedTones) {
        size_t half = e.tones.size() / 2;
        ToneChange last = e.tones[half - 1];
        e.tones.erase(e.tones.begin(), e.tones.begin() + half);
        e.tones.push_front(last);
    }
    // A change stamped for a frame the audio thread has already passed sounds at the first frame
    // still to come, and every change after it moves by as much, so that the tone keeps its
    // length: the off goes with its on. A tone that starts from silence in time moves no more.
    const unsigned before = e.tones.empty() ? e.hz : e.tones.back().hz;
    if (before == 0 && hz != 0) e.late = 0;
    frame += e.late;
    if (frame < e.frame) {
        came_late(e, e.frame - frame);
        e.late += e.frame - frame;
        frame = e.frame;
    }
    // Changes stay in frame order even if a stamp comes out early.
    if (!e.tones.empty() && frame < e.tones.back().frame) frame = e.tones.back().frame;
    e.tones.push_back({frame, hz, std::move(table)});
}

}  // namespace

void speaker(int64_t frame, unsigned hz) {
    Engine& e = engine();
    std::shared_ptr<const Table> table = table_for(e, hz);
    std::lock_guard lock(e.mutex);
    queue_tone(e, frame, hz, std::move(table));
}

void prepare_speaker(unsigned hz) {
    table_for(engine(), hz);
}

void speaker_at(int64_t us, unsigned hz) {
    Engine& e = engine();
    std::shared_ptr<const Table> table = table_for(e, hz);
    // The stamp is read under the lock that set_origin_if_silent takes, so that a tone's on and
    // off are placed by the same origin.
    std::lock_guard lock(e.mutex);
    queue_tone(e, frame_at(us), hz, std::move(table));
}

void set_origin_if_silent(int64_t us_at_frame0, int64_t latency_frames) {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    if (e.hz == 0 && e.tones.empty() && !e.voice.voice && !e.next.voice)
        set_origin(us_at_frame0, latency_frames + std::min(e.most_late * 3 / 2, kMostAddedLatency));
}

Lateness lateness() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    return {e.late_sounds, e.most_late};
}

void play_voice(int64_t frame, std::shared_ptr<const Voice> voice) {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    if (e.status && e.status != voice->status && (e.voice.voice || e.next.voice))
        e.status->store(0);
    e.status = voice->status;
    if (frame < e.frame) came_late(e, e.frame - frame);
    e.next = PlayingVoice{};
    e.next.voice = std::move(voice);
    e.next_frame = frame;
    e.paused = false;
    if (e.status) e.status->store(1);
}

void stop_voice() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.voice = e.next = PlayingVoice{};
    e.paused = false;
    if (e.status) e.status->store(0);
}

void pause_voice(bool paused) {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.paused = paused;
}

void break_voice_loop() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    if (e.next.voice)
        e.next.break_loop = true;
    else if (e.voice.voice)
        set_skip(e.voice);
}

bool voice_active() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    return e.voice.voice || e.next.voice;
}

bool silent() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    return still_until(e, INT64_MAX);
}

void render(int16_t* out, int frames) {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    const int64_t end = e.frame + frames;
    // Nothing sounds and nothing starts in this buffer (the usual case while the game waits):
    // silence, without the work of every frame.
    if (still_until(e, end)) {
        e.line_out.clear();
        std::fill(out, out + frames, int16_t{0});
        e.frame = end;
        e.capture.write(out, static_cast<size_t>(frames));
        return;
    }
    for (int i = 0; i < frames; ++i) {
        int64_t f = e.frame + i;
        while (!e.tones.empty() && e.tones.front().frame <= f) {
            apply_tone(e, e.tones.front());
            e.tones.pop_front();
        }
        float v = e.current.next() + e.fading.next();
        double mixed = e.line_out.run(v * 32767.0 + voice_sample(e, f));
        out[i] = static_cast<int16_t>(std::lrint(std::clamp(mixed, -32768.0, 32767.0)));
    }
    e.frame += frames;
    e.capture.write(out, static_cast<size_t>(frames));
}

int64_t rendered_frames() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    return e.frame;
}

bool capture(const std::string& wav_path) {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    std::string error;
    if (!e.capture.open(wav_path, kSampleRate, error)) {
        std::fprintf(stderr,
                     "lumora: cannot create the audio capture '%s': %s; give --audio a file that "
                     "can be written\n",
                     cli::quote_path(wav_path).c_str(), error.c_str());
        return false;
    }
    e.capture_path = wav_path;
    return true;
}

bool capturing() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    return e.capture.is_open() && !e.capture.full();
}

void finish() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    if (!e.capture.is_open()) return;
    if (e.capture.full())
        std::fprintf(stderr,
                     "lumora: the audio capture '%s' stops after 4 GiB, the most a WAV file holds; "
                     "capture shorter runs to hear all of it\n",
                     cli::quote_path(e.capture_path).c_str());
    std::string error;
    if (!e.capture.close(error)) {
        std::fprintf(stderr,
                     "lumora: cannot write the audio capture '%s': %s; free some space or give "
                     "--audio another file\n",
                     cli::quote_path(e.capture_path).c_str(), error.c_str());
        output_failed();
    }
}

}  // namespace host::audio
