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
// The run-time's open of a file for `access` (O_RDONLY and so on): only a plain file opens. A
// directory, a device or a pipe gives -1 with errno set, as a missing file does, and the call
// never waits (a pipe with no writer would hold an ordinary open for ever).
int open(const char* path, int access);
// Writes "Abnormal program termination" and a line end to the error stream and ends the program
// at once with status 3, without the clean-up of a normal exit.
[[noreturn]] void abort();

}  // namespace dos
