// SPDX-License-Identifier: MIT
// Arbitrary bytes as the data blocks of a voice, played through the card's driver as the game
// plays it, then through the stream as the window's audio thread renders it. Nothing may read
// outside the far block, hang, play longer than the longest voice, or leave the status word set.
// Bytes that begin with a voice file's header play from its data blocks, as the game plays a
// file.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "formats/voc.h"
#include "host/audio.h"
#include "host/host.h"
#include "host/sound_card.h"

namespace {

std::atomic<uint16_t> status{0};

void* image() {
    static void* p = [] {
        std::vector<uint8_t> bytes = host::sound_card::driver_image();
        void* block = host::far_alloc(static_cast<uint32_t>(bytes.size()));
        std::memcpy(block, bytes.data(), bytes.size());
        return block;
    }();
    return p;
}

uint16_t call(void* entry, uint16_t function, void* data) {
    host::Registers r;
    r.bx = function;
    r.far_data = data;
    host::far_call(entry, r);
    return r.ax;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= host::voc::kHeaderSize &&
        std::memcmp(data, host::voc::kHeader, host::voc::kHeaderSize) == 0) {
        data += host::voc::kHeaderSize;
        size -= host::voc::kHeaderSize;
    }
    // A fresh machine each time: the virtual clock and the stream start at 0 together. It stays
    // in the current directory, where the fuzzer keeps its corpus.
    host::Options o;
    o.headless = true;
    o.data = ".";
    host::configure(o);
    void* entry = image();
    call(entry, 5, &status);
    void* block = host::far_alloc(static_cast<uint32_t>(size));
    if (size) std::memcpy(block, data, size);

    // Headless, the clock runs through the voice and the word reads 0 when play returns.
    status = 7;
    call(entry, 6, block);
    if (status.load() != 0) std::abort();

    // The stream still holds the voice from frame 0: rendered as the audio thread renders it, it
    // ends within the longest voice and clears the word, as the card's interrupt did.
    status = 1;
    int16_t buf[4096];
    const int64_t longest = static_cast<int64_t>((host::voc::Limits{}.max_seconds + 1) *
                                                 host::audio::kSampleRate);
    while (host::audio::voice_active() && host::audio::rendered_frames() < longest)
        host::audio::render(buf, 4096);
    if (status.load() != 0 || host::audio::voice_active()) std::abort();

    call(entry, 8, nullptr);
    host::far_free(block);
    return 0;
}
