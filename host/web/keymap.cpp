// SPDX-License-Identifier: MIT
// Browser key events to DOS keystrokes.
#include "host/web/keymap.h"

#include <cstring>

namespace host::web {
namespace {

DosKey character(int code) {
    return {DosKey::kCharacter, code};
}

DosKey extended(int scan) {
    return {DosKey::kExtended, scan};
}

struct Named {
    const char* key;
    int scan;
};

// Keys with a name that give an extended code. The function keys are the browser's (F5 reloads,
// F1 helps) or the page's (F11 and F12, as in the window).
const Named kExtended[] = {
    {"Home", 71}, {"ArrowUp", 72},   {"PageUp", 73},   {"ArrowLeft", 75}, {"ArrowRight", 77},
    {"End", 79},  {"ArrowDown", 80}, {"PageDown", 81}, {"Insert", 82},    {"Delete", 83},
};

}  // namespace

DosKey dos_key(const char* key, const Modifiers& mod) {
    const bool printable = key[0] >= ' ' && key[0] <= '~' && key[1] == '\0';
    // AltGr gives characters (some layouts report it as Ctrl+Alt).
    if (mod.alt_graph && printable) return character(key[0]);
    // With Ctrl, Alt or Meta a key is a browser's shortcut.
    if (mod.ctrl || mod.alt || mod.meta) return {};
    if (std::strcmp(key, "Enter") == 0) return character(13);
    if (std::strcmp(key, "Escape") == 0) return character(27);
    if (std::strcmp(key, "Backspace") == 0) return character(8);
    // The keypad without Num Lock gives the cursor keys' names; its 5 then gives "Clear".
    for (const Named& n : kExtended) {
        if (std::strcmp(key, n.key) == 0) return extended(n.scan);
    }
    // Everything else that gives one printable ASCII character; other keys (Tab, which moves the
    // focus to the page's buttons, modifiers, media keys, letters of other alphabets) are not the
    // game's.
    if (printable) return character(key[0]);
    return {};
}

uint8_t bios_shift_flags(const Modifiers& mod) {
    uint8_t flags = 0;
    if (mod.shift) flags |= 0x02;
    if (mod.ctrl) flags |= 0x04;
    if (mod.alt) flags |= 0x08;
    if (mod.num_lock) flags |= 0x20;
    if (mod.caps_lock) flags |= 0x40;
    return flags;
}

}  // namespace host::web
