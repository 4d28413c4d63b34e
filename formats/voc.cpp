// The VOC block walker and writer.
#include "formats/voc.h"

#include <algorithm>

namespace host::voc {

// Turns VOC data blocks into mono float samples, and writes such files from 8-bit samples. A
// Walker loops over the blocks and hands sound to add and pauses to add_silence; both append to
// the last run and advance seconds_, the length played so far. What a block means can hang on
// earlier ones: type 2 goes on in the last sound format, a type-8 block replaces the format of the
// next type 1, and a repeat end can send the walk back. In the other direction, both encode
// functions share encode_blocks and differ in the first block's type and head.
const uint8_t kHeader[kHeaderSize] = {'C', 'r', 'e', 'a', 't', 'i', 'v', 'e', ' ', 'V', 'o', 'i', 'c',
                                      'e', ' ', 'F', 'i', 'l', 'e', 0x1A, 26, 0, 0x0A, 0x01, 0x29, 0x11};

// Each run is divided by its own rate, as runs differ in it: 11111 samples at 11111 Hz and 4000 at
// 8000 Hz make 1.5 s. The walk adds no run with rate 0.
double Sound::seconds() const {
    double s = 0;
    for (const Run& r : runs) s += static_cast<double>(r.samples.size()) / r.rate;
    return s;
}

namespace {

uint32_t get16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t get24(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16; }
// The high half is shifted as uint32_t, so a top byte of 0x80 or more does not run into the sign
// bit of an int.
uint32_t get32(const uint8_t* p) { return get16(p) | get16(p + 2) << 16; }

// Rates outside this range are no sound anyone recorded; blocks with them are skipped.
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 1000000;

// silence_per_byte plays one silent frame for every `channels` bytes; none plays nothing and takes
// no time.
enum class Coding { none, u8, s16, silence_per_byte, adpcm4, adpcm3, adpcm2 };

// How the samples of a sound block (and the type-2 blocks after it) are stored.
struct Format {
    Coding coding = Coding::none;
    uint32_t rate = 0;
    uint32_t channels = 1;
};

// One channel adds nothing to the text, two add " stereo", and more are given as a number.
std::string rate_text(const Format& f) {
    return std::to_string(f.rate) + " Hz" + (f.channels == 2 ? " stereo" : f.channels > 2 ? " " + std::to_string(f.channels) + "-channel" : "");
}

// Serves a single walk: seconds_ is not reset, so a second walk on the same object would go on
// from the length of the first.
class Walker {
public:
    Walker(Sound& s, const Limits& l) : sound_(s), limits_(l) {}

    // The end of what has been decoded so far. Before the first run this is run 0, sample 0, which
    // is also where that run will start.
    Pos here() const {
        if (sound_.runs.empty()) return {};
        return {sound_.runs.size() - 1, sound_.runs.back().samples.size()};
    }

    bool full() const { return seconds_ >= limits_.max_seconds; }

    // Room left, in frames at `rate`, before the sound reaches its longest.
    size_t room(uint32_t rate) const {
        // The extra frame carries the sound past the limit despite rounding, so that full() turns
        // true: with 0.5 s left at 11111 Hz, 5555.5 becomes 5556 frames.
        double left = (limits_.max_seconds - seconds_) * rate;
        return left <= 0 ? 0 : static_cast<size_t>(left) + 1;
    }

    // Blocks at the same rate share a run; a change of rate opens a new one. The reference holds
    // only until the next run is added, which may move the vectors.
    std::vector<float>& run(uint32_t rate) {
        if (sound_.runs.empty() || sound_.runs.back().rate != rate) sound_.runs.push_back({rate, {}});
        return sound_.runs.back().samples;
    }

    void add_silence(uint32_t rate, size_t frames) {
        frames = std::min(frames, room(rate));
        if (frames == 0) return;
        std::vector<float>& r = run(rate);
        r.insert(r.end(), frames, 0.0f);
        seconds_ += static_cast<double>(frames) / rate;
    }

    void add(const Format& f, const uint8_t* p, size_t n) {
        // Also keeps a type-2 block silent when no sound block came before it, and keeps rate 0
        // out of the divisions below.
        if (f.coding == Coding::none || f.rate == 0) return;
        size_t width = f.coding == Coding::s16 ? 2 : 1;
        switch (f.coding) {
        case Coding::u8:
        case Coding::s16: {
            size_t frame_bytes = width * f.channels;
            // Only whole frames count; bytes left over at the end of the block are dropped.
            size_t frames = std::min(n / frame_bytes, room(f.rate));
            std::vector<float>& r = run(f.rate);
            r.reserve(r.size() + frames);
            for (size_t i = 0; i < frames; ++i) {
                float sum = 0;
                for (uint32_t c = 0; c < f.channels; ++c) {
                    const uint8_t* s = p + i * frame_bytes + c * width;
                    // Unsigned 8-bit sound rests at 128, so 0 gives -1 and 255 gives about 0.992.
                    // The 16-bit word has to become int16_t first, or negative samples would read
                    // as large positive ones.
                    sum += width == 1 ? (s[0] - 128) / 128.0f : static_cast<int16_t>(get16(s)) / 32768.0f;
                }
                // The mean of the channels, not their sum, keeps the mix within -1..1.
                r.push_back(sum / f.channels);
            }
            seconds_ += static_cast<double>(frames) / f.rate;
            break;
        }
        // Packed sound is not decoded; it keeps its place in time as silence.
        case Coding::adpcm4: add_silence(f.rate, n ? (n - 1) * 2 + 1 : 0); break;
        case Coding::adpcm3: add_silence(f.rate, n ? (n - 1) * 3 + 1 : 0); break;
        case Coding::adpcm2: add_silence(f.rate, n ? (n - 1) * 4 + 1 : 0); break;
        case Coding::silence_per_byte: add_silence(f.rate, n / f.channels); break;
        case Coding::none: break;
        }
    }

    // `data` starts at the first block, not at the file header. The tests at the top of the loop
    // run for each block, replayed ones included, before its body is touched.
    void walk(const uint8_t* data, size_t size) {
        size_t pos = 0;
        size_t described = 0;  // blocks before this offset have been described
        Format format;         // of the last sound block, for type 2
        bool extended = false; // a type-8 block waits for its type-1 block
        Format ext;
        // There is one loop state, not a stack: a repeat start inside a loop takes the place of
        // the outer one.
        struct {
            bool active = false;
            size_t body = 0;  // offset of the first block inside the loop
            uint32_t count = 0;
            bool first_done = false;
            double started = 0;  // sound seconds when the current iteration began
            Loop loop;
        } rep;
        uint64_t walked = 0;

        // Blocks replayed by a loop lie before `described`, so they are listed on the first pass
        // only.
        auto describe = [&](const std::string& text) {
            if (pos >= described) sound_.blocks.push_back(text);
        };

        while (pos < size) {
            // Replayed blocks count too. Markers and texts add no seconds, so the length limit
            // alone would not bound them.
            if (++walked > limits_.max_blocks) {
                sound_.stopped = "too many blocks walked";
                return;
            }
            if (full()) {
                sound_.stopped = "longest sound reached";
                return;
            }
            uint8_t type = data[pos];
            // Tested before the four header bytes are asked for, because the end block is a single
            // byte and may be the last one in the data.
            if (type == 0) {
                describe("end");
                return;
            }
            if (size - pos < 4) {
                sound_.stopped = "block header at " + std::to_string(pos) + " runs past the data";
                return;
            }
            size_t len = get24(data + pos + 1);
            // Compared by subtraction, which cannot wrap after the test above. From here on the
            // whole body lies inside the data, so each case need only check `len` for the fields
            // it reads.
            if (len > size - pos - 4) {
                sound_.stopped = "block " + std::to_string(type) + " at " + std::to_string(pos) + " runs past the data";
                return;
            }
            const uint8_t* body = data + pos + 4;
            size_t next = pos + 4 + len;

            switch (type) {
            case 1: {
                if (len < 2) {
                    describe("sound (too short)");
                    break;
                }
                Format f;
                uint32_t pack = body[1];
                // A type 1 too short to get this far leaves the type-8 format waiting for the next
                // one.
                if (extended) {
                    // The type-8 block's format stands in for this block's own.
                    f = ext;
                    pack = ext_pack_;
                    extended = false;
                } else {
                    f.rate = rate_of(body[0]);
                    f.channels = 1;
                }
                f.coding = pack == 0 ? Coding::u8 : pack == 1 ? Coding::adpcm4 : pack == 2 ? Coding::adpcm3
                         : pack == 3 ? Coding::adpcm2 : Coding::silence_per_byte;
                // The format is still stored with coding none, so the type-2 blocks that follow
                // stay mute as well.
                if (f.rate < kMinRate || f.rate > kMaxRate) f.coding = Coding::none;
                format = f;
                describe("sound " + rate_text(f) + (pack == 0 ? " 8-bit" : " packed " + std::to_string(pack) + " (silent)") +
                         " " + std::to_string(len - 2) + " bytes");
                add(f, body + 2, len - 2);
                break;
            }
            case 2:
                describe("more " + std::to_string(len) + " bytes");
                add(format, body, len);
                break;
            case 3:
                if (len < 3) {
                    describe("silence (too short)");
                    break;
                }
                // The stored length is one less than the pause: 9999 with time constant 156 (10000
                // Hz) gives 10000 frames, one second. `format` is left alone, so a type 2 after
                // the pause continues the sound before it.
                describe("silence " + std::to_string(get16(body) + 1) + " at " + std::to_string(rate_of(body[2])) + " Hz");
                add_silence(rate_of(body[2]), get16(body) + 1);
                break;
            case 4: describe("marker " + (len >= 2 ? std::to_string(get16(body)) : std::string("?"))); break;
            case 5: describe("text"); break;
            case 6:
                if (len < 2) {
                    describe("repeat (too short)");
                    break;
                }
                describe(get16(body) == 0xFFFF ? "repeat endless" : "repeat " + std::to_string(get16(body) + 1) + " times");
                rep.active = true;
                rep.body = next;
                rep.count = get16(body);
                rep.first_done = false;
                rep.started = seconds_;
                // The two ends are placeholders until the repeat end is met. A loop that the walk
                // never leaves is not added to `loops`.
                rep.loop = Loop{here(), here(), here()};
                break;
            case 7:
                describe("repeat end");
                // A repeat end without a start, or met again after its loop was left, is listed
                // but does nothing else.
                if (!rep.active) break;
                if (!rep.first_done) {
                    rep.loop.first_end = here();
                    rep.first_done = true;
                }
                {
                    // An iteration that played nothing would repeat for ever as fast as it can.
                    bool silent_body = seconds_ == rep.started;
                    // A count of 2 plays three times: the repeat end sees 2, then 1, and goes
                    // back, then sees 0 and leaves. Silence adds to seconds_, so a loop of pauses
                    // does not count as a silent body.
                    bool again = rep.count == 0xFFFF ? seconds_ < limits_.endless_seconds && !silent_body
                                                     : rep.count > 0 && !silent_body;
                    if (again) {
                        if (rep.count != 0xFFFF) --rep.count;
                        // `next` still points behind the repeat end here, so this has to come
                        // before the jump overwrites it.
                        described = std::max(described, next);
                        rep.started = seconds_;
                        next = rep.body;
                    } else {
                        rep.active = false;
                        rep.loop.end = here();
                        sound_.loops.push_back(rep.loop);
                        // An endless loop that reached its cap ends the sound.
                        if (rep.count == 0xFFFF && !silent_body) {
                            sound_.stopped = "endless repeat stopped after " + std::to_string(static_cast<int>(limits_.endless_seconds)) + " s";
                            return;
                        }
                    }
                }
                break;
            case 8: {
                if (len < 4) {
                    describe("extended (too short)");
                    break;
                }
                uint32_t tc = get16(body);
                ext = Format{};
                ext.channels = body[3] ? 2 : 1;
                // The divisor is at least 1, as tc is at most 65535. The rate covers all channels
                // together: tc 39936 gives 256000000 / 25600 = 10000, which is 10000 Hz mono or
                // 5000 Hz stereo.
                ext.rate = 256000000u / (65536u - tc) / ext.channels;
                ext_pack_ = body[2];
                extended = true;
                describe("extended " + rate_text(ext));
                break;
            }
            case 9: {
                if (len < 12) {
                    describe("sound (too short)");
                    break;
                }
                Format f;
                f.rate = get32(body);
                uint32_t bits = body[4];
                f.channels = body[5];
                uint32_t codec = get16(body + 6);
                if (codec == 0 && bits == 8) f.coding = Coding::u8;
                else if (codec == 4 && bits == 16) f.coding = Coding::s16;
                else f.coding = bits >= 8 ? Coding::silence_per_byte : Coding::none;
                // Zero channels have to end as coding none, because add divides by the channel
                // count.
                if (f.channels == 0 || f.rate < kMinRate || f.rate > kMaxRate) f.coding = Coding::none;
                // Unknown codings of whole bytes keep their time: one frame per bits/8 bytes a channel.
                if (f.coding == Coding::silence_per_byte) f.channels *= bits / 8;
                format = f;
                describe("sound " + rate_text(f) + " " + std::to_string(bits) + "-bit codec " + std::to_string(codec) +
                         (f.coding == Coding::u8 || f.coding == Coding::s16 ? "" : " (silent)") + " " +
                         std::to_string(len - 12) + " bytes");
                add(f, body + 12, len - 12);
                break;
            }
            default: describe("type " + std::to_string(type) + " (skipped)"); break;
            }
            pos = next;
        }
    }

private:
    Sound& sound_;
    const Limits& limits_;
    // Kept in seconds, not samples, because the runs differ in rate. add and add_silence must
    // advance it by just what they append; the limits and the loop tests rest on it.
    double seconds_ = 0;
    // The pack byte of the last type-8 block, held until a type-1 block uses it.
    uint32_t ext_pack_ = 0;
};

// Keeps only the low 24 bits, so callers must not pass more than 0xFFFFFF.
void put24(std::vector<uint8_t>& out, size_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v >> 16));
}

}  // namespace

// Null data gives an empty sound, with no blocks and no stop reason.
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
    // The body runs at least once, so no samples still give a sound block holding just its head.
    do {
        // The head counts towards the first block's 24-bit length. With a head of 2 bytes,
        // 20000000 samples split into 16777213 and a type-2 block of 3222787.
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

// Takes rates that a time constant can only come near: for 22050 Hz the closest is 1000000 / 45 =
// 22222. The overloads differ only in integer type, so a plain int argument is ambiguous.
std::vector<uint8_t> encode(const std::vector<uint8_t>& samples, uint32_t rate) {
    const std::vector<uint8_t> head = {
        static_cast<uint8_t>(rate), static_cast<uint8_t>(rate >> 8), static_cast<uint8_t>(rate >> 16),
        static_cast<uint8_t>(rate >> 24),
        8, 1, 0, 0, 0, 0, 0, 0};  // 8 bits, 1 channel, codec 0 (a word), 4 reserved
    return encode_blocks(samples, 9, head);
}

}  // namespace host::voc
