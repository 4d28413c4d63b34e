// SPDX-License-Identifier: MIT
// Scripted input into the machine: a script's key, mouse and Shift events handed to the keyboard
// buffer and the mouse driver. Internal to the host; the headless runner and a replaying window
// use it.
#pragma once

#include "host/script.h"

namespace host::scripted_input {

// Hands `event` to the machine at `ms` on the program's clock; other verbs (shot, dump, wait,
// close) do nothing here. A key goes to the watcher beside the game first (watcher.h).
void apply(const script::Event& event, int64_t ms);

}  // namespace host::scripted_input
