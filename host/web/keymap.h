// SPDX-License-Identifier: MIT
// What a key pressed on the page means to the machine: a DOS keystroke for the keyboard buffer,
// and the BIOS shift flags. Internal to the web back end.
#pragma once

#include <cstdint>

namespace host::web {

// The state of the modifiers with a keyboard event.
struct Modifiers {
    bool shift = false, ctrl = false, alt = false, meta = false, alt_graph = false;
    bool caps_lock = false, num_lock = false;
};

// The keystroke getch sees: a character code, or an extended key (getch gives 0, then `code`).
struct DosKey {
    enum Kind { kNone, kCharacter, kExtended };
    Kind kind = kNone;
    int code = 0;
};

// The keystroke for a key going down, from the browser's KeyboardEvent: `key` the character it
// gives (layout and Shift applied) or its name ("Enter", "ArrowUp"). Only keys the game can take
// give one: modifiers alone, browser shortcuts (anything with Ctrl, Alt or Meta), the function
// keys, Tab (the page's focus moves with it) and keys a PC keyboard did not have give kNone, and
// stay the browser's.
DosKey dos_key(const char* key, const Modifiers& mod);

// The BIOS shift flags for `mod` (bit 1 left Shift, 2 Ctrl, 3 Alt, 5 Num Lock, 6 Caps Lock).
uint8_t bios_shift_flags(const Modifiers& mod);

}  // namespace host::web
