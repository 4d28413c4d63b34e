// SPDX-License-Identifier: MIT
// The unit tests run the game's routines on a headless machine: no window, a virtual clock. It
// must be configured before the game's static `mouse` is constructed, as the program's boot does.
#include "host/host.h"

[[gnu::constructor(101)]] static void configure_headless_machine() {
    host::Options options;
    options.headless = true;
    host::configure(options);
}
