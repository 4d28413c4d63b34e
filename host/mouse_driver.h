// SPDX-License-Identifier: MIT
// The int 33h mouse driver's state, as the back ends feed it and present it. Internal to the host.
// Positions are screen pixels of the 640 x 480 mode; the driver clamps them to its ranges.
#pragma once

#include <cstdint>

namespace host::mouse_driver {

// A fresh driver; `present` false makes service 0 report no mouse (--no-mouse).
void reset(bool present);

// Input from the back end (main thread, inside pump/idle/wait_until). Each may call the
// installed event handler when its call mask asks for the event.
void moved(int x, int y);
// `button` 0 left, 1 right, 2 centre (others are ignored). A press of a button already down, or
// a release of one already up, counts only as a move; a press or release elsewhere than the last
// position is also a move, reported to the handler in the same call.
void pressed(int button, int x, int y);
void released(int button, int x, int y);

// True when service 5 (presses) or 6 (releases) has something to report for `button`.
bool press_pending(int button);
bool release_pending(int button);
// Presses or releases are counted that the program has not read, of a count it still asks for
// (see machine.h).
bool held();
// The program reads the buttons: it asked for presses or releases, or for their state (service
// 3), within its last few input queries, or its event handler takes presses or releases. The page
// makes a tap a key where it does not (see machine.h's still_asked).
bool buttons_asked();

// The pointer as the driver would draw it: shown when its show counter is at 0. The image is the
// graphics cursor in the driver's layout (16 screen-mask words, then 16 cursor-mask words; a
// pixel becomes (screen AND screen-mask) XOR cursor-mask, bit 15 is the leftmost pixel).
struct Pointer {
    bool shown;
    int x, y;
    int hot_x, hot_y;
    uint16_t screen_mask[16];
    uint16_t cursor_mask[16];
};
Pointer pointer();

// Bumped whenever something that a present shows changes (position while shown, show, hide,
// shape), so that the back end knows a frame is due.
uint64_t generation();

// How many times int33 was called with AX = `service` since the last reset(), with or without a
// mouse present; for tests that check which services a caller used.
unsigned long service_calls(int service);

}  // namespace host::mouse_driver
