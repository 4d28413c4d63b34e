// SPDX-License-Identifier: MIT
// A fixture for the class tests: a fresh headless machine and the global `mouse` constructed anew
// over it, as the program would have it just after start-up.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "CUTIL/MOUSE.H"
#include "headless.h"
#include "host/mouse_driver.h"

namespace mouse_test {

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override { restart(); }

    // Most of Mouse's state is static and outlives the object, so first it is brought back to
    // what a program's start leaves (disabled, hidden, no handler, no event, default threshold
    // and hot spot); then `mouse` is destroyed, the machine configured afresh with `script` and
    // `clock`, and `mouse` constructed again, which also gives fresh per-object state.
    void restart(const std::string& script = "", long clock = 0) {
        mouse.Disable();
        mouse.ClearHandler();
        mouse.ClearEvent();
        mouse.SetClickThreshold(250);
        mouse.SetTextCursor(TextCursor{0, 0, 0});
        std::destroy_at(&mouse);
        start_headless(script, clock);
        std::construct_at(&mouse);
    }

    // Leaves (x, y) as the stored position through a left click there and Pressed(0); the
    // object must be enabled.
    static void store_position(int x, int y) {
        host::mouse_driver::pressed(0, x, y);
        host::mouse_driver::released(0, x, y);
        ASSERT_EQ(mouse.Pressed(0), 1);
        ASSERT_EQ(mouse.xPos(), x);
        ASSERT_EQ(mouse.yPos(), y);
    }

    static unsigned long calls(int service) { return host::mouse_driver::service_calls(service); }
};

}  // namespace mouse_test
