// SPDX-License-Identifier: MIT
// Scripted input into the machine: a script's key, mouse and Shift events handed to the keyboard
// buffer and the mouse driver. Internal to the host; the headless runner and a replaying window
// use it.
#pragma once

#include "host/script.h"

namespace host::scripted_input {

// Hands `event` to the machine; other verbs (shot, dump, wait, close) do nothing here.
void apply(const script::Event& event);

}  // namespace host::scripted_input
