// SPDX-License-Identifier: MIT
// Starting the machine headless for a test (a script given as text, a start time of day), and
// calling the mouse driver directly.
#pragma once

#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "host/host.h"

namespace mouse_test {

// A fresh headless machine. `script` is the text of an input script ("T VERB ARGS" lines); the
// run ends (status 90) when the program waits for input with the script used up, so a test that
// polls with nothing pending gives the script something to deliver, a "wait" at least.
inline void start_headless(const std::string& script = "", long clock = 0, bool no_mouse = false) {
    host::Options o;
    o.headless = true;
    o.clock = clock;
    o.no_mouse = no_mouse;
    if (!script.empty()) {
        o.script = ::testing::TempDir() + "mouse_test_" + std::to_string(::getpid()) + ".script";
        std::ofstream(o.script) << script;
    }
    host::configure(o);
}

// int 33h with the service in AX and the given BX, CX, DX; the registers as the driver left them.
inline host::Registers int33(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    host::Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    host::int33(r);
    return r;
}

// Service 20: a new handler (call mask, far address) in, the previous one out.
inline host::Registers exchange(uint16_t mask, uint32_t address) {
    host::Registers r;
    r.ax = 20;
    r.cx = mask;
    r.es = uint16_t(address >> 16);
    r.dx = uint16_t(address);
    host::int33(r);
    return r;
}

}  // namespace mouse_test
