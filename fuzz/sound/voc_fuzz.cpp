// SPDX-License-Identifier: MIT
// Arbitrary bytes as the data blocks of a voice: the card walks them, the stream plays the voice
// to its end. Nothing may read outside the far block, hang, or leave the status word set.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "host/audio.h"
#include "host/host.h"
#include "host/sound_card.h"

namespace {

std::atomic<uint16_t> status{0};

void* image() {
    static void* p = [] {
        host::Options o;
        o.headless = true;
        host::configure(o);
        std::vector<uint8_t> bytes = host::sound_card::driver_image();
        void* block = host::far_alloc(static_cast<uint32_t>(bytes.size()));
        std::memcpy(block, bytes.data(), bytes.size());
        host::Registers r;
        r.bx = 5;
        r.far_data = &status;
        host::far_call(block, r);
        return block;
    }();
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    void* entry = image();
    void* block = host::far_alloc(static_cast<uint32_t>(size));
    if (size) std::memcpy(block, data, size);

    host::sound_card::Prepared p = host::sound_card::prepare(static_cast<uint8_t*>(block), size);
    p.voice->status = &status;
    host::audio::play_voice(host::audio::rendered_frames(), p.voice);
    int16_t buf[4096];
    int64_t left = static_cast<int64_t>(p.voice->samples.size()) + 1;
    while (host::audio::voice_active() && left > 0) {
        host::audio::render(buf, 4096);
        left -= 4096;
    }
    if (status.load() != 0 || host::audio::voice_active()) std::abort();

    // And through the driver's entry, as the game plays it.
    host::Registers r;
    r.bx = 6;
    r.far_data = block;
    host::far_call(entry, r);
    if (status.load() != 0) std::abort();
    host::audio::stop_voice();

    host::far_free(block);
    return 0;
}
