// Starting the machine headless for a test: a script given as text, a start time of day.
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

}  // namespace mouse_test
