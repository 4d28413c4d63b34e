// SPDX-License-Identifier: MIT
// The sound card's voice driver, answering far calls into the driver image the build writes.
#include "host/sound_card.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "dsp/resample.h"
#include "host/backend.h"
#include "host/event_log.h"
#include "host/host.h"
#include "host/machine.h"
#include "host/recording.h"
#include "formats/voc.h"
#include "host/timeline.h"

namespace host {
namespace sound_card {
namespace {

// A voice made ready before, with the data it was made from: a game plays the same few voices
// over and over, and making one ready (taking it to the stream's rate) is the costly part.
struct Made {
    std::vector<uint8_t> data;
    std::atomic<uint16_t>* status;
    Prepared prepared;  // its voice is never changed once made
};
constexpr size_t kVoicesKept = 8;

struct Card {
    std::atomic<uint16_t>* status = nullptr;
    uint16_t base_io = 0x220, interrupt = 7, speaker = 0;
    std::deque<Made> made;  // the most recent first
};

Card& card() {
    static Card& c = *new Card;
    return c;
}

// True when `entry` starts a driver image of ours, read only within its far block.
bool ours(const void* entry) {
    if (!entry || far_extent(entry) < kSignatureBytes + 3) return false;
    const auto* p = static_cast<const uint8_t*>(entry);
    return std::memcmp(p, kSignature, kSignatureBytes) == 0 && p[kSignatureBytes] == 0x1A;
}

// The voice that `size` bytes of data blocks play, reporting to the card's status word: made
// anew, or the same one again when this data played before.
Prepared ready(Card& c, const uint8_t* data, size_t size) {
    for (auto it = c.made.begin(); it != c.made.end(); ++it) {
        if (it->status != c.status || it->data.size() != size) continue;
        if (size && std::memcmp(it->data.data(), data, size) != 0) continue;
        Made hit = std::move(*it);
        c.made.erase(it);
        c.made.push_front(std::move(hit));
        return c.made.front().prepared;
    }
    Prepared v = prepare(data, size);
    v.voice->status = c.status;
    c.made.push_front({std::vector<uint8_t>(data, data + size), c.status, v});
    if (c.made.size() > kVoicesKept) c.made.pop_back();
    return v;
}

void play(const void* data) {
    Card& c = card();
    const auto* p = static_cast<const uint8_t*>(data);
    const Prepared v = ready(c, p, p ? far_extent(p) : 0);
    Backend& b = backend();
    int64_t now = timeline::sound_us(true);
    const std::string event = "voice start " + std::to_string(v.frames) + " " +
                              std::to_string(v.rate);
    event_log::write(now, event);
    recording::sound(timeline::now_us() / 1000, event);
    audio::play_voice(audio::frame_at(now), v.voice);
    // Where the voice ends on the program's clock, counted from the frame it starts at there
    // (headless the two clocks are one).
    int64_t end_frame = timeline::now_us() * audio::kSampleRate / 1000000 +
                        static_cast<int64_t>(v.voice->samples.size());
    int64_t end_us = (end_frame * 1000000 + audio::kSampleRate - 1) / audio::kSampleRate;
    timeline::voice_plays(end_us, c.status);
    if (!options().headless) return;
    // The virtual clock runs through the voice; the word reads 0 when play returns.
    b.wait_until(end_us);
    if (c.status) c.status->store(0);
    event_log::write(b.now_us(), "voice end");
}

}  // namespace

Prepared prepare(const uint8_t* data, size_t size) {
    voc::Sound sound = voc::walk(data, size);
    Prepared out;
    auto voice = std::make_shared<audio::Voice>();
    // Each run at its own rate goes to the stream's rate on its own; where it starts there is
    // known to the frame, which places the repeat loops.
    std::vector<int64_t> run_start;
    for (const voc::Run& r : sound.runs) {
        run_start.push_back(static_cast<int64_t>(voice->samples.size()));
        std::vector<int16_t> s = dsp::resample(r.samples, r.rate, audio::kSampleRate,
                                               audio::kVoiceLevel);
        voice->samples.insert(voice->samples.end(), s.begin(), s.end());
    }
    auto frame_of = [&](const voc::Pos& p) -> int64_t {
        if (p.run >= sound.runs.size()) return static_cast<int64_t>(voice->samples.size());
        const voc::Run& r = sound.runs[p.run];
        return run_start[p.run] +
               std::llround(static_cast<double>(p.sample) * audio::kSampleRate / r.rate);
    };
    for (const voc::Loop& l : sound.loops) {
        audio::Voice::Loop loop{frame_of(l.start), frame_of(l.first_end) - frame_of(l.start),
                                frame_of(l.end)};
        if (loop.period > 0 && loop.end > loop.start) voice->loops.push_back(loop);
    }
    if (!sound.runs.empty()) {
        out.rate = sound.runs.front().rate;
        double frames = 0;
        for (const voc::Run& r : sound.runs)
            frames += static_cast<double>(r.samples.size()) * out.rate / r.rate;
        out.frames = static_cast<uint32_t>(std::llround(frames));
    }
    out.voice = std::move(voice);
    return out;
}

}  // namespace sound_card

void far_call(const void* entry, Registers& regs) {
    using namespace sound_card;
    if (!ours(entry)) {
        regs.ax = 0xFFFF;
        return;
    }
    watcher::step(Service::voice);
    Card& c = card();
    const auto* image = static_cast<const uint8_t*>(entry);
    switch (regs.bx) {
    case 0:
        regs.ax = static_cast<uint16_t>(image[kSignatureBytes + 1] << 8 |
                                        image[kSignatureBytes + 2]);
        break;
    case 1:
        c.base_io = regs.ax;
        regs.ax = 0;
        break;
    case 2:
        c.interrupt = regs.ax;
        regs.ax = 0;
        break;
    // Ready: both back ends always have a stream to play into (a silent one at worst).
    case 3:
        regs.ax = 0;
        break;
    case 4:
        c.speaker = regs.ax;
        regs.ax = 0;
        break;
    case 5:
        c.status = static_cast<std::atomic<uint16_t>*>(regs.far_data);
        regs.ax = 0;
        break;
    case 6:
        play(regs.far_data);
        regs.ax = 0;
        break;
    case 7:
        regs.ax = 1;
        break;
    case 8:
        audio::stop_voice();
        if (c.status) c.status->store(0);
        regs.ax = 0;
        break;
    case 9:
        audio::stop_voice();
        if (c.status) c.status->store(0);
        c.status = nullptr;
        regs.ax = 0;
        break;
    case 10:
        audio::pause_voice(true);
        regs.ax = 0;
        break;
    case 11:
        audio::pause_voice(false);
        regs.ax = 0;
        break;
    case 12:
        audio::break_voice_loop();
        regs.ax = 0;
        break;
    default:
        regs.ax = 0xFFFF;
        break;
    }
}

}  // namespace host
