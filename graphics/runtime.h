// SPDX-License-Identifier: MIT
// The DOS run-time library's clock, random generator and abort. They carry the run-time's own
// behaviour (its rand sequence, its abort message and status), so they are named apart from the
// C library's functions of the same names.
#pragma once

namespace dos {

// Seconds of the system clock; also stored in *timer when it is not null.
long time(long* timer);
// The run-time's linear congruential generator: rand() gives 0 to 32767.
void srand(unsigned seed);
int rand();
// Writes "Abnormal program termination" and a line end to the error stream and ends the program
// at once with status 3, without the clean-up of a normal exit.
[[noreturn]] void abort();

}  // namespace dos
