// SPDX-License-Identifier: MIT
// The VOC block walker and writer.
#include "formats/voc.h"

#include <algorithm>
#include <type_traits>

namespace host::voc {

const uint8_t kHeader[kHeaderSize] = {'C', 'r',  'e', 'a', 't',  'i',  'v',  'e', ' ',
                                      'V', 'o',  'i', 'c', 'e',  ' ',  'F',  'i', 'l',
                                      'e', 0x1A, 26,  0,   0x0A, 0x01, 0x29, 0x11};

double Sound::seconds() const {
    double s = 0;
    for (const Run& r : runs) s += static_cast<double>(r.samples.size()) / r.rate;
    return s;
}

namespace {

uint32_t get16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}
uint32_t get24(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16;
}
uint32_t get32(const uint8_t* p) {
    return get16(p) | get16(p + 2) << 16;
}

enum class Coding { none, u8, s16, silence_per_byte, adpcm4, adpcm3, adpcm2 };

// How the samples of a sound block (and the type-2 blocks after it) are stored.
struct Format {
    Coding coding = Coding::none;
    uint32_t rate = 0;
    uint32_t channels = 1;
};

std::string rate_text(const Format& f) {
    return std::to_string(f.rate) + " Hz" +
           (f.channels == 2  ? " stereo"
            : f.channels > 2 ? " " + std::to_string(f.channels) + "-channel"
                             : "");
}

bool playable_rate(uint32_t rate) {
    return rate >= kMinRate && rate <= kMaxRate;
}

// One data block: its type, where it starts, its body, and where the walk goes on after it (a
// repeat end sends it back into the loop).
struct Block {
    uint8_t type;
    size_t pos;
    const uint8_t* body;
    size_t len;
    size_t next;
};

// Walks the data blocks in file order, one handler a block type. Every handler describes its
// block and adds what it plays; the walk itself keeps to the data and to the limits.
class Walker {
public:
    Walker(Sound& s, const Limits& l) : sound_(s), limits_(l) {}

    void walk(const uint8_t* data, size_t size) {
        size_t pos = 0;
        uint64_t walked = 0;
        while (pos < size) {
            if (++walked > limits_.max_blocks) return stop("too many blocks walked");
            if (full()) return stop("longest sound reached");
            uint8_t type = data[pos];
            if (type == 0) {
                if (pos >= described_) sound_.blocks.emplace_back("end");
                return;
            }
            if (size - pos < 4)
                return stop("block header at " + std::to_string(pos) + " runs past the data");
            size_t len = get24(data + pos + 1);
            if (len > size - pos - 4)
                return stop("block " + std::to_string(type) + " at " + std::to_string(pos) +
                            " runs past the data");
            Block b{type, pos, data + pos + 4, len, pos + 4 + len};
            if (!handle(b) || !sound_.stopped.empty()) return;
            pos = b.next;
        }
    }

private:
    // False when the block ends the walk.
    bool handle(Block& b) {
        switch (b.type) {
        case 1:
            sound(b);
            return true;
        case 2:
            more(b);
            return true;
        case 3:
            silence(b);
            return true;
        case 4:
            marker(b);
            return true;
        case 5:
            describe(b, "text");
            return true;
        case 6:
            repeat(b);
            return true;
        case 7:
            return repeat_end(b);
        case 8:
            extended(b);
            return true;
        case 9:
            sound9(b);
            return true;
        default:
            describe(b, [&] { return "type " + std::to_string(b.type) + " (skipped)"; });
            return true;
        }
    }

    // Type 1: time constant, pack, samples; a type-8 block before it gives its format instead.
    void sound(const Block& b) {
        if (b.len < 2) return describe(b, "sound (too short)");
        Format f;
        uint32_t pack = b.body[1];
        if (extended_) {
            f = ext_;
            pack = ext_pack_;
            extended_ = false;
        } else {
            f.rate = rate_of(b.body[0]);
        }
        f.coding = pack == 0   ? Coding::u8
                   : pack == 1 ? Coding::adpcm4
                   : pack == 2 ? Coding::adpcm3
                   : pack == 3 ? Coding::adpcm2
                               : Coding::silence_per_byte;
        if (!playable_rate(f.rate)) f.coding = Coding::none;
        format_ = f;
        describe(b, [&] {
            return "sound " + rate_text(f) +
                   (pack == 0 ? " 8-bit" : " packed " + std::to_string(pack) + " (silent)") + " " +
                   std::to_string(b.len - 2) + " bytes";
        });
        add(f, b.body + 2, b.len - 2);
    }

    // Type 2: more samples in the format of the last sound block.
    void more(const Block& b) {
        describe(b, [&] { return "more " + std::to_string(b.len) + " bytes"; });
        add(format_, b.body, b.len);
    }

    // Type 3: a count less one and a time constant.
    void silence(const Block& b) {
        if (b.len < 3) return describe(b, "silence (too short)");
        uint32_t rate = rate_of(b.body[2]);
        describe(b, [&] {
            return "silence " + std::to_string(get16(b.body) + 1) + " at " + std::to_string(rate) +
                   " Hz";
        });
        if (playable_rate(rate)) add_silence(rate, get16(b.body) + 1);
    }

    void marker(const Block& b) {
        describe(b, [&] {
            return "marker " + (b.len >= 2 ? std::to_string(get16(b.body)) : std::string("?"));
        });
    }

    // Type 6: the blocks up to the next type 7 play count + 1 times, 0xFFFF for ever.
    void repeat(const Block& b) {
        if (b.len < 2) return describe(b, "repeat (too short)");
        uint32_t count = get16(b.body);
        describe(b, [&] {
            return count == 0xFFFF ? "repeat endless"
                                   : "repeat " + std::to_string(count + 1) + " times";
        });
        rep_ = Repeat{};
        rep_.active = true;
        rep_.body = b.next;
        rep_.count = count;
        rep_.started = seconds_;
        rep_.loop = Loop{here(), here(), here()};
    }

    // Type 7: back to the loop's first block while iterations are left. False when an endless
    // loop that reached its cap ends the sound.
    bool repeat_end(Block& b) {
        describe(b, "repeat end");
        if (!rep_.active) return true;
        if (!rep_.first_done) {
            rep_.loop.first_end = here();
            rep_.first_done = true;
        }
        // An iteration that played nothing would repeat for ever as fast as it can.
        bool silent_body = seconds_ == rep_.started;
        bool endless = rep_.count == 0xFFFF;
        bool again = !silent_body && (endless ? seconds_ < limits_.max_seconds : rep_.count > 0);
        if (again) {
            if (!endless) --rep_.count;
            described_ = std::max(described_, b.next);
            rep_.started = seconds_;
            b.next = rep_.body;
            return true;
        }
        rep_.active = false;
        rep_.loop.end = here();
        sound_.loops.push_back(rep_.loop);
        if (endless && !silent_body) {
            stop("endless repeat stopped after " +
                 std::to_string(static_cast<int>(limits_.max_seconds)) + " s");
            return false;
        }
        return true;
    }

    // Type 8: a 16-bit time constant, pack and mono/stereo for the type-1 block that follows.
    void extended(const Block& b) {
        if (b.len < 4) return describe(b, "extended (too short)");
        uint32_t tc = get16(b.body);
        ext_ = Format{};
        ext_.channels = b.body[3] ? 2 : 1;
        ext_.rate = 256000000u / (65536u - tc) / ext_.channels;
        ext_pack_ = b.body[2];
        extended_ = true;
        describe(b, [&] { return "extended " + rate_text(ext_); });
    }

    // Type 9: rate, bits, channels and codec of its own, then the samples.
    void sound9(const Block& b) {
        if (b.len < 12) return describe(b, "sound (too short)");
        Format f;
        f.rate = get32(b.body);
        uint32_t bits = b.body[4];
        f.channels = b.body[5];
        uint32_t codec = get16(b.body + 6);
        if (codec == 0 && bits == 8)
            f.coding = Coding::u8;
        else if (codec == 4 && bits == 16)
            f.coding = Coding::s16;
        else
            f.coding = bits >= 8 ? Coding::silence_per_byte : Coding::none;
        if (f.channels == 0 || !playable_rate(f.rate)) f.coding = Coding::none;
        // Unknown codings of whole bytes keep their time: one frame per bits/8 bytes a channel.
        if (f.coding == Coding::silence_per_byte) f.channels *= bits / 8;
        format_ = f;
        describe(b, [&] {
            return "sound " + rate_text(f) + " " + std::to_string(bits) + "-bit codec " +
                   std::to_string(codec) +
                   (f.coding == Coding::u8 || f.coding == Coding::s16 ? "" : " (silent)") + " " +
                   std::to_string(b.len - 12) + " bytes";
        });
        add(f, b.body + 12, b.len - 12);
    }

    // ---- What the handlers share ----

    // Blocks inside a loop are described on the first pass only; `text` makes the description
    // (a string, or a function giving one, so that later passes build nothing).
    template <typename Text>
    void describe(const Block& b, const Text& text) {
        if (b.pos < described_) return;
        if constexpr (std::is_invocable_v<Text>)
            sound_.blocks.push_back(text());
        else
            sound_.blocks.emplace_back(text);
    }

    void stop(const std::string& why) { sound_.stopped = why; }

    Pos here() const {
        if (sound_.runs.empty()) return {};
        return {sound_.runs.size() - 1, sound_.runs.back().samples.size()};
    }

    bool full() const { return seconds_ >= limits_.max_seconds; }

    // Room left, in frames at `rate`, before the sound reaches its longest.
    size_t room(uint32_t rate) const {
        double left = (limits_.max_seconds - seconds_) * rate;
        return left <= 0 ? 0 : static_cast<size_t>(left) + 1;
    }

    // The run that samples at `rate` go on; null, after stopping the walk, when the rate would
    // change once too often (each run is resampled on its own, at a cost of its own).
    std::vector<float>* run(uint32_t rate) {
        if (sound_.runs.empty() || sound_.runs.back().rate != rate) {
            if (sound_.runs.size() == limits_.max_runs) {
                stop("too many changes of rate");
                return nullptr;
            }
            sound_.runs.push_back({rate, {}});
        }
        return &sound_.runs.back().samples;
    }

    void add_silence(uint32_t rate, size_t frames) {
        frames = std::min(frames, room(rate));
        std::vector<float>* r = frames ? run(rate) : nullptr;
        if (!r) return;
        r->insert(r->end(), frames, 0.0f);
        seconds_ += static_cast<double>(frames) / rate;
    }

    // `n` bytes of samples in format `f`. The run grows by its own doubling, so that a block
    // played over and over costs time in proportion to what it adds.
    void add(const Format& f, const uint8_t* p, size_t n) {
        switch (f.coding) {
        case Coding::u8:
            add_pcm(f, p, n, 1);
            break;
        case Coding::s16:
            add_pcm(f, p, n, 2);
            break;
        // Packed sound is not decoded; it keeps its place in time as silence.
        case Coding::adpcm4:
            add_silence(f.rate, n ? (n - 1) * 2 + 1 : 0);
            break;
        case Coding::adpcm3:
            add_silence(f.rate, n ? (n - 1) * 3 + 1 : 0);
            break;
        case Coding::adpcm2:
            add_silence(f.rate, n ? (n - 1) * 4 + 1 : 0);
            break;
        case Coding::silence_per_byte:
            add_silence(f.rate, n / f.channels);
            break;
        case Coding::none:
            break;
        }
    }

    void add_pcm(const Format& f, const uint8_t* p, size_t n, size_t width) {
        size_t frame_bytes = width * f.channels;
        size_t frames = std::min(n / frame_bytes, room(f.rate));
        std::vector<float>* run_samples = frames ? run(f.rate) : nullptr;
        if (!run_samples) return;
        std::vector<float>& r = *run_samples;
        size_t at = r.size();
        r.resize(at + frames);
        for (size_t i = 0; i < frames; ++i) {
            float sum = 0;
            for (uint32_t c = 0; c < f.channels; ++c) {
                const uint8_t* s = p + i * frame_bytes + c * width;
                sum += width == 1 ? (s[0] - 128) / 128.0f
                                  : static_cast<int16_t>(get16(s)) / 32768.0f;
            }
            r[at + i] = sum / f.channels;
        }
        seconds_ += static_cast<double>(frames) / f.rate;
    }

    struct Repeat {
        bool active = false;
        size_t body = 0;  // offset of the first block inside the loop
        uint32_t count = 0;
        bool first_done = false;
        double started = 0;  // sound seconds when the current iteration began
        Loop loop;
    };

    Sound& sound_;
    const Limits& limits_;
    double seconds_ = 0;
    size_t described_ = 0;   // blocks before this offset have been described
    Format format_;          // of the last sound block, for type 2
    bool extended_ = false;  // a type-8 block waits for its type-1 block
    Format ext_;
    uint32_t ext_pack_ = 0;
    Repeat rep_;
};

void put24(std::vector<uint8_t>& out, size_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v >> 16));
}

}  // namespace

Sound walk(const uint8_t* data, size_t size, const Limits& limits) {
    Sound sound;
    if (data) Walker(sound, limits).walk(data, size);
    return sound;
}

namespace {

// A voice file of the samples: the header, a first sound block of `type` whose body starts with
// `head`, type-2 continuation blocks for what does not fit it, and the end block.
std::vector<uint8_t> encode_blocks(const std::vector<uint8_t>& samples, uint8_t type,
                                   const std::vector<uint8_t>& head) {
    std::vector<uint8_t> out(kHeader, kHeader + kHeaderSize);
    size_t done = 0;
    bool first = true;
    do {
        size_t room = 0xFFFFFF - (first ? head.size() : 0);
        size_t n = std::min(samples.size() - done, room);
        if (first) {
            out.push_back(type);
            put24(out, n + head.size());
            out.insert(out.end(), head.begin(), head.end());
        } else {
            out.push_back(2);
            put24(out, n);
        }
        out.insert(out.end(), samples.begin() + done, samples.begin() + done + n);
        done += n;
        first = false;
    } while (done < samples.size());
    out.push_back(0);
    return out;
}

}  // namespace

std::vector<uint8_t> encode(const std::vector<uint8_t>& samples, uint8_t time_constant) {
    return encode_blocks(samples, 1, {time_constant, 0});  // pack 0: 8-bit unsigned
}

std::vector<uint8_t> encode(const std::vector<uint8_t>& samples, uint32_t rate) {
    const std::vector<uint8_t> head = {static_cast<uint8_t>(rate),
                                       static_cast<uint8_t>(rate >> 8),
                                       static_cast<uint8_t>(rate >> 16),
                                       static_cast<uint8_t>(rate >> 24),
                                       8,
                                       1,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0};  // 8 bits, 1 channel, codec 0 (a word), 4 reserved
    return encode_blocks(samples, 9, head);
}

}  // namespace host::voc
