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

// Scan codes of the letter keys by position, for Alt+letter ("KeyQ".."KeyP" 16.., "KeyA".."KeyL"
// 30.., "KeyZ".."KeyM" 44..).
int letter_scan(char c) {
    static const char* const kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int kFirst[] = {16, 30, 44};
    for (int row = 0; row < 3; ++row) {
        if (const char* p = std::strchr(kRows[row], c)) return kFirst[row] + int(p - kRows[row]);
    }
    return 0;
}

struct Named {
    const char* key;
    int scan;
};

// Keys with a name that give an extended code.
const Named kExtended[] = {
    {"F1", 59},         {"F2", 60},   {"F3", 61},        {"F4", 62},       {"F5", 63},
    {"F6", 64},         {"F7", 65},   {"F8", 66},        {"F9", 67},       {"F10", 68},
    {"F11", 133},       {"Home", 71}, {"ArrowUp", 72},   {"PageUp", 73},   {"ArrowLeft", 75},
    {"ArrowRight", 77}, {"End", 79},  {"ArrowDown", 80}, {"PageDown", 81}, {"Insert", 82},
    {"Delete", 83},
};

}  // namespace

DosKey dos_key(const char* key, const char* code, const Modifiers& mod) {
    if (mod.meta) return {};
    if (std::strcmp(key, "Enter") == 0) return character(mod.ctrl ? 10 : 13);
    if (std::strcmp(key, "Escape") == 0) return character(27);
    if (std::strcmp(key, "Backspace") == 0) return character(mod.ctrl ? 127 : 8);
    if (std::strcmp(key, "Tab") == 0) return mod.shift ? extended(15) : character(9);
    // The keypad without Num Lock gives the cursor keys' names; its 5 then gives "Clear".
    for (const Named& n : kExtended) {
        if (std::strcmp(key, n.key) == 0) return extended(n.scan);
    }

    // Letters by position, so that Ctrl and Alt work whatever the layout.
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0') {
        if (mod.alt) return extended(letter_scan(code[3]));
        if (mod.ctrl) return character(code[3] - 'A' + 1);
    }
    if (mod.alt || mod.ctrl) return {};

    // Everything else that gives one printable ASCII character; other keys (modifiers, media
    // keys, letters of other alphabets) were not on the keyboard.
    if (key[0] >= ' ' && key[0] <= '~' && key[1] == '\0') return character(key[0]);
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
