// The sound card's voice driver: how it answers far calls into the driver image the build writes
// as CT-VOICE.DRV (formats/voice_driver.h), and how a voice is made ready to play. Internal to
// the host; far_call (host.h) is the way in.
//
// The image's entry point is its first byte; far_call answers only for an address where the whole signature
// lies inside one far block, so an empty, short or foreign image is never read past and gets
// AX = 0xFFFF from every function (init_drv then fails).
//
// Functions (BX): 0 version in AX; 1, 2, 4 take AX and keep it; 3 init, AX 0; 5 registers the
// status word at far_data; 6 plays the data blocks at far_data in the background; 7 (recording)
// has no input to record from and answers AX 1; 8 stop; 9 uninstall (stops the voice, forgets
// the status word); 10 pause, 11 continue; 12 breaks the repeat loop at its end. Unknown
// functions answer AX 0xFFFF.
//
// A voice plays from the frame of the moment play was called. Its status word is set to 1 then,
// and to 0 from the audio side once the last sample has played, when it is stopped, or at once
// for data that plays nothing. Headless, the play call itself lets the virtual clock run to the
// voice's end, so the word already reads 0 when it returns; "voice start FRAMES RATE" and
// "voice end" are logged at those two moments. An endless repeat ends once the voice is 60 s
// long; no voice plays longer than 300 s.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formats/voice_driver.h"
#include "host/audio.h"

namespace host::sound_card {

// The voice that `size` bytes of data blocks play, ready for the stream, with its length in
// frames at its own rate (the rate of its first sound) for the log.
struct Prepared {
    std::shared_ptr<audio::Voice> voice;
    uint32_t frames = 0;
    uint32_t rate = 0;
};
Prepared prepare(const uint8_t* data, size_t size);

}  // namespace host::sound_card
