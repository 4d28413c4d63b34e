// SPDX-License-Identifier: MIT
// Voice files in the published VOC format: the block walker that the sound card plays from and
// the voice tools read with, and the writer the tools and the voice synthesiser use.
// Internal to the host.
//
// Data blocks: a type byte, a 24-bit little-endian length and that many bytes. Type 0 (a lone
// zero byte) ends the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host::voc {

constexpr size_t kHeaderSize = 26;
// "Creative Voice File", 0x1A, the data offset 26, version 1.10 and its check value.
extern const uint8_t kHeader[kHeaderSize];

// Samples at one rate, mono, -1..1.
struct Run {
    uint32_t rate = 0;
    std::vector<float> samples;
};

// A place in the sound: sample `sample` of run `run` (the end of a run is the start of the next).
struct Pos {
    size_t run = 0;
    size_t sample = 0;
};

// A repeat loop as it was played: iterations from `start`, the first one ending at `first_end`,
// the loop left at `end`.
struct Loop {
    Pos start, first_end, end;
};

struct Sound {
    std::vector<Run> runs;
    std::vector<Loop> loops;
    // One short description a block, in file order (blocks inside a loop once).
    std::vector<std::string> blocks;
    // Why the sound stopped before an end block: "" when it reached one or the data ran out
    // exactly at a block's end.
    std::string stopped;
    double seconds() const;
};

// Rates outside this range (the card's own) play nothing. The top also bounds the samples a
// walk holds: kMaxRate * Limits::max_seconds at most.
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 48000;

// How far a walk may go, so that no data can make it run long: it costs time in proportion to
// the sound it gives, and that sound ends at `max_seconds` (an endless loop too, far beyond any
// real cue), after `max_blocks` blocks walked, or at the `max_runs`-th change of rate.
struct Limits {
    double max_seconds = 30;
    uint64_t max_blocks = 4000000;
    size_t max_runs = 256;
};

// Walks the data blocks in `data` (at most `size` bytes; nothing past them is read) and decodes
// what they play:
// 1 sound (time constant, pack; pack 0 is 8-bit unsigned PCM, the packed kinds play as silence
//   of their length), 2 more of the same, 3 silence, 4 marker, 5 text, 6 repeat start (played
//   count + 1 times, 0xFFFF endless), 7 repeat end, 8 extended format for the next type-1
//   block, 9 sound with its own rate, bits, channels and codec (0: 8-bit unsigned, 4: 16-bit
//   signed; others play as silence). Several channels are mixed to mono. Unknown types are
//   skipped by their length; a block that runs past the data ends the walk. Sound and silence
//   at a rate outside kMinRate..kMaxRate play nothing.
Sound walk(const uint8_t* data, size_t size, const Limits& limits = {});

// The rate a time constant gives: 1000000 / (256 - tc).
constexpr uint32_t rate_of(uint8_t time_constant) {
    return 1000000u / (256u - time_constant);
}

// A complete voice file: the header, 8-bit unsigned mono `samples` in type-1 blocks with
// `time_constant` (continued in type-2 blocks past the 24-bit length), and the end block.
std::vector<uint8_t> encode(const std::vector<uint8_t>& samples, uint8_t time_constant);
// The same with the exact `rate`, in a type-9 block.
std::vector<uint8_t> encode(const std::vector<uint8_t>& samples, uint32_t rate);

}  // namespace host::voc
