// SPDX-License-Identifier: MIT
// SDL key codes to DOS keystrokes.
#include "host/sdl/keymap.h"

#include <cstring>

namespace host::sdl {
namespace {

// Scan codes of the letter keys, for Alt+letter ("qwertyuiop" 16.., "asdfghjkl" 30..,
// "zxcvbnm" 44..).
int letter_scan(char c) {
    // Each row is a run of neighbouring keys, so a letter's place in its string added to the row's
    // first code gives its scan code: 'd' is at index 2 of the second row, 30 + 2 = 32.
    static const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int kFirst[] = {16, 30, 44};
    for (int row = 0; row < 3; ++row) {
        if (const char* p = std::strchr(kRows[row], c)) return kFirst[row] + int(p - kRows[row]);
    }
    return 0;
}

// Shift on the US layout's digit and punctuation keys.
char us_shifted(char c) {
    // The two strings pair up by index and must keep the same length and order: '-' at index 10
    // gives '_'. A character not listed, such as a space, comes back unchanged.
    static const char kPlain[] = "1234567890-=[]\\;',./`";
    static const char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    if (const char* p = std::strchr(kPlain, c)) return kShifted[p - kPlain];
    return c;
}

DosKey character(int code) {
    return {DosKey::kCharacter, code};
}

DosKey extended(int scan) {
    return {DosKey::kExtended, scan};
}

// The keypad: digits with Num Lock (Shift inverts it), the cursor block without.
DosKey keypad(SDL_Keycode key, uint16_t mod) {
    // True when exactly one of Num Lock and Shift is on, so Shift with Num Lock on gives the
    // cursor block.
    bool digits = ((mod & KMOD_NUM) != 0) != ((mod & KMOD_SHIFT) != 0);
    // These keys mean the same with or without Num Lock, so they are settled before the table.
    switch (key) {
    case SDLK_KP_ENTER:
        return character((mod & KMOD_CTRL) ? 10 : 13);
    case SDLK_KP_DIVIDE:
        return character('/');
    case SDLK_KP_MULTIPLY:
        return character('*');
    case SDLK_KP_MINUS:
        return character('-');
    case SDLK_KP_PLUS:
        return character('+');
    default:
        break;
    }
    struct Pad {
        SDL_Keycode key;
        char digit;
        int scan;
    };
    static const Pad kPad[] = {
        {SDLK_KP_7, '7', 71}, {SDLK_KP_8, '8', 72}, {SDLK_KP_9, '9', 73},      {SDLK_KP_4, '4', 75},
        {SDLK_KP_5, '5', 0},  {SDLK_KP_6, '6', 77}, {SDLK_KP_1, '1', 79},      {SDLK_KP_2, '2', 80},
        {SDLK_KP_3, '3', 81}, {SDLK_KP_0, '0', 82}, {SDLK_KP_PERIOD, '.', 83},
    };
    for (const Pad& p : kPad) {
        if (p.key != key) continue;
        if (digits) return character(p.digit);
        // Scan 0 marks the 5, which has no cursor function: without digits it gives kNone.
        return p.scan ? extended(p.scan) : DosKey{};
    }
    return {};
}

}  // namespace

DosKey dos_key(SDL_Keycode key, uint16_t mod) {
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool alt = (mod & KMOD_ALT) != 0;

    // Named keys come first, so Alt does not change them and the Alt and Ctrl tests further down
    // never see them.
    switch (key) {
    case SDLK_RETURN:
        return character(ctrl ? 10 : 13);
    case SDLK_ESCAPE:
        return character(27);
    case SDLK_BACKSPACE:
        return character(ctrl ? 127 : 8);
    case SDLK_TAB:
        return shift ? extended(15) : character(9);
    case SDLK_F1:
    case SDLK_F2:
    case SDLK_F3:
    case SDLK_F4:
    case SDLK_F5:
    case SDLK_F6:
    case SDLK_F7:
    case SDLK_F8:
    case SDLK_F9:
    case SDLK_F10:
        // SDL numbers F1 to F10 consecutively, so F10 gives 59 + 9 = 68. F2 gets a keystroke here
        // too; a caller has to ask host_key first to keep it from the program.
        return extended(59 + int(key - SDLK_F1));
    case SDLK_HOME:
        return extended(71);
    case SDLK_UP:
        return extended(72);
    case SDLK_PAGEUP:
        return extended(73);
    case SDLK_LEFT:
        return extended(75);
    case SDLK_RIGHT:
        return extended(77);
    case SDLK_END:
        return extended(79);
    case SDLK_DOWN:
        return extended(80);
    case SDLK_PAGEDOWN:
        return extended(81);
    case SDLK_INSERT:
        return extended(82);
    case SDLK_DELETE:
        return extended(83);
    default:
        break;
    }
    // Has to come before the ASCII test, which would drop the keypad's codes as they lie far above
    // '~'.
    if (key >= SDLK_KP_DIVIDE && key <= SDLK_KP_PERIOD) return keypad(key, mod);

    // Everything else that gives a character is printable ASCII; other keys (modifiers, media
    // keys, letters of other alphabets) were not on the keyboard.
    if (key < ' ' || key > '~') return {};
    const char c = static_cast<char>(key);
    if (c >= 'a' && c <= 'z') {
        // Alt is tested before Ctrl, so with both held the letter gives its extended key.
        if (alt) return extended(letter_scan(c));
        // Ctrl+A to Ctrl+Z give 1 to 26: 'c' gives 3.
        if (ctrl) return character(c - 'a' + 1);
        const bool caps = (mod & KMOD_CAPS) != 0;
        // Shift and Caps Lock cancel each other out: with both on, the letter stays lower case.
        return character(shift != caps ? c - 'a' + 'A' : c);
    }
    if (alt || ctrl) return {};
    // Caps Lock plays no part here; it affects letters alone.
    return character(shift ? us_shifted(c) : c);
}

HostKey host_key(SDL_Keycode key, uint16_t mod) {
    if (key == SDLK_F12) return HostKey::kScreenshot;
    if (key == SDLK_F2) return HostKey::kSpeech;
    if (key == SDLK_F11) return HostKey::kFullscreen;
    // Enter without Alt falls through to kNone and remains a keystroke for dos_key.
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT))
        return HostKey::kFullscreen;
    return HostKey::kNone;
}

// The Shift keys have a bit each, while KMOD_CTRL and KMOD_ALT cover both the left and right key.
// Left Shift with Num Lock gives 0x22.
uint8_t bios_shift_flags(uint16_t mod) {
    uint8_t flags = 0;
    if (mod & KMOD_RSHIFT) flags |= 0x01;
    if (mod & KMOD_LSHIFT) flags |= 0x02;
    if (mod & KMOD_CTRL) flags |= 0x04;
    if (mod & KMOD_ALT) flags |= 0x08;
    if (mod & KMOD_SCROLL) flags |= 0x10;
    if (mod & KMOD_NUM) flags |= 0x20;
    if (mod & KMOD_CAPS) flags |= 0x40;
    return flags;
}

}  // namespace host::sdl
