// SPDX-License-Identifier: MIT
// kbhit and getch over the host's DOS keyboard buffer.
#include "graphics/conio.h"

#include "host/host.h"

int kbhit() {
    return host::key_waiting() ? 1 : 0;
}

int getch() {
    return host::read_key();
}
