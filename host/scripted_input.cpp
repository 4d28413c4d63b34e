// SPDX-License-Identifier: MIT
// Scripted input into the machine.
#include "host/scripted_input.h"

#include <cstdint>

#include "host/keyboard_buffer.h"
#include "host/machine.h"
#include "host/mouse_driver.h"

namespace host::scripted_input {
namespace {

// Shift held by a script shows as the left Shift key.
constexpr uint8_t kLeftShift = 0x02;

}  // namespace

// Passes one event on according to its verb: keys to the watcher and then the keyboard buffer,
// mouse verbs to the mouse driver, Shift to the keyboard flags. `ms` is used for keys alone, and
// e.ms is not read.
void apply(const script::Event& e, int64_t ms) {
    using script::Verb;
    switch (e.verb) {
    case Verb::key:
        // A true result from the watcher keeps the key out of the buffer.
        if (!watcher::key(false, e.value, ms)) keyboard::push(e.value);
        break;
    case Verb::key_extended:
        if (!watcher::key(true, e.value, ms)) keyboard::push_extended(e.value);
        break;
    case Verb::move:
        mouse_driver::moved(e.x, e.y);
        break;
    case Verb::down:
        mouse_driver::pressed(e.value, e.x, e.y);
        break;
    case Verb::up:
        mouse_driver::released(e.value, e.x, e.y);
        break;
    // Press and release happen in one call, at the same place and with the same button.
    case Verb::click:
        mouse_driver::pressed(e.value, e.x, e.y);
        mouse_driver::released(e.value, e.x, e.y);
        break;
    case Verb::shift:
        keyboard::set_shift_flags(e.value ? kLeftShift : 0);
        break;
    default:
        break;
    }
}

}  // namespace host::scripted_input
