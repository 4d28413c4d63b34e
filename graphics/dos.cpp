// SPDX-License-Identifier: MIT
// The PC speaker and delay, over the host's speaker and clock.
#include "graphics/dos.h"

#include "host/host.h"

void sound(unsigned frequency) {
    host::speaker_tone(frequency);
}

void nosound() {
    host::speaker_off();
}

void delay(unsigned milliseconds) {
    host::delay(milliseconds);
}
