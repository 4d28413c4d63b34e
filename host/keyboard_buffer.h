// SPDX-License-Identifier: MIT
// The DOS keyboard buffer behind kbhit/getch, filled by the back ends. Internal to the host.
#pragma once

#include <cstdint>

namespace host::keyboard {

void reset();
// A key with a character code (1..255; 0 is not a character: use push_extended).
void push(int code);
// An extended key: getch gives 0, then `scan`.
void push_extended(int scan);
bool empty();
// Keys wait that the program has not read, and it still asks for keys (see machine.h).
bool held();
// The program asked for keys (kbhit or getch) within its last few input queries.
bool asked();
// The next code; only when !empty().
int pop();

// The BIOS shift flags (host.h, shift_flags), kept current by the back ends.
void set_shift_flags(uint8_t flags);

}  // namespace host::keyboard
