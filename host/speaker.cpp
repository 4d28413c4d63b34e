// SPDX-License-Identifier: MIT
// The PC speaker: each change is logged, counted for the recording (recording::sound) and placed
// in the stream at the moment the program's timeline gives it (timeline::speaker_us), so that a
// tone keeps its length.
#include <string>

#include "host/audio.h"
#include "host/event_log.h"
#include "host/host.h"
#include "host/machine.h"
#include "host/recording.h"
#include "host/timeline.h"

namespace host {

void speaker_tone(unsigned hz) {
    watcher::step(Service::tone);
    audio::prepare_speaker(hz);
    int64_t now = timeline::speaker_us(hz);
    const std::string event = "tone " + std::to_string(hz);
    event_log::write(now, event);
    recording::sound(timeline::now_us() / 1000, event);
    audio::speaker_at(now, hz);
}

void speaker_off() {
    watcher::step(Service::tone);
    int64_t now = timeline::speaker_us(0);
    event_log::write(now, "tone off");
    recording::sound(timeline::now_us() / 1000, "tone off");
    audio::speaker_at(now, 0);
}

}  // namespace host
