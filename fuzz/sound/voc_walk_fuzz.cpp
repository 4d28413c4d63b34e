// SPDX-License-Identifier: MIT
// Arbitrary bytes as the data blocks of a voice for the walker alone: it must stay inside them,
// end within its limits, and give a sound that agrees with itself (every run at a rate it plays,
// every loop inside the sound, its descriptions printable). Bytes that begin with a voice file's
// header are walked from its data blocks, as the card walks a file.
#include <cstdlib>
#include <cstring>

#include "formats/voc.h"
#include "fuzz/printable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace host::voc;
    if (size >= kHeaderSize && std::memcmp(data, kHeader, kHeaderSize) == 0) {
        data += kHeaderSize;
        size -= kHeaderSize;
    }
    const Limits limits;
    Sound sound = walk(data, size, limits);
    if (sound.runs.size() > limits.max_runs) std::abort();
    size_t held = 0;
    for (const Run& r : sound.runs) {
        if (r.rate < kMinRate || r.rate > kMaxRate || r.samples.empty()) std::abort();
        for (float s : r.samples)
            if (!(s >= -1.0f && s <= 1.0f)) std::abort();
        held += r.samples.size();
    }
    // The longest sound, give or take a frame a run.
    if (sound.seconds() > limits.max_seconds + static_cast<double>(sound.runs.size()) / kMinRate)
        std::abort();
    if (held > static_cast<size_t>(limits.max_seconds * kMaxRate) + sound.runs.size()) std::abort();
    auto inside = [&](const Pos& p) {
        return p.run < sound.runs.size() ? p.sample <= sound.runs[p.run].samples.size()
                                         : p.run == 0 && p.sample == 0;
    };
    for (const Loop& l : sound.loops)
        if (!inside(l.start) || !inside(l.first_end) || !inside(l.end)) std::abort();
    // What lumora-voc info prints of it.
    for (const std::string& block : sound.blocks) require_printable(block);
    require_printable(sound.stopped);
    return 0;
}
