// SPDX-License-Identifier: MIT
// The program's `mouse` for the class tests. As in the program, the machine is configured before
// any static object is constructed (constructor priority 101, like the program's boot), so the
// global object's constructor already finds the headless driver with its mouse.
#include "CUTIL/MOUSE.H"
#include "headless.h"

__attribute__((constructor(101))) static void configure_machine() {
    mouse_test::start_headless();
}

Mouse mouse;
