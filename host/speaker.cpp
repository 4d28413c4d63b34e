// SPDX-License-Identifier: MIT
// The PC speaker: each change is logged and stamped with the stream frame of this moment.
#include <string>

#include "host/audio.h"
#include "host/backend.h"
#include "host/event_log.h"
#include "host/host.h"

namespace host {

void speaker_tone(unsigned hz) {
    audio::prepare_speaker(hz);
    int64_t now = backend().now_us();
    event_log::write(now, "tone " + std::to_string(hz));
    audio::speaker_at(now, hz);
}

void speaker_off() {
    int64_t now = backend().now_us();
    event_log::write(now, "tone off");
    audio::speaker_at(now, 0);
}

}  // namespace host
