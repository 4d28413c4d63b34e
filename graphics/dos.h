// SPDX-License-Identifier: MIT
// The run-time library's PC-speaker and timing calls.
#pragma once

// PC-speaker tone of `frequency` Hz until nosound() or the next sound().
void sound(unsigned frequency);
void nosound();
// Waits `milliseconds`.
void delay(unsigned milliseconds);
