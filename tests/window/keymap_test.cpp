// SPDX-License-Identifier: MIT
// Keys in the window as the program's getch sees them.
#include "host/sdl/keymap.h"

#include <gtest/gtest.h>

namespace {

using host::sdl::DosKey;

// Checks how SDL key presses turn into what a DOS program reads. One table of presses and expected
// results drives dos_key through characters, extended keys and keys that give nothing; two further
// tests pin the keys the window keeps for itself and the bits of the shift-state byte. The
// functions under test take plain key and modifier values, so no window or event is needed.
struct Case {
    const char* what;
    SDL_Keycode key;
    uint16_t mod;
    DosKey::Kind kind;
    // For C the character itself; for E the number getch hands over on its second call, after a 0.
    // For N it is a filler and is not compared.
    int code;
};

constexpr auto C = DosKey::kCharacter;
constexpr auto E = DosKey::kExtended;
constexpr auto N = DosKey::kNone;

// Shift and Caps Lock cancel out on a letter, so q with both stays 'q'. Ctrl gives a letter's
// place in the alphabet: a is 1, z is 26. Num Lock makes keypad 7 a digit, but Shift on top of it
// turns the keypad back to cursor keys, so 2 with both gives 80, the same code as Down.
const Case kCases[] = {
    {"letter", SDLK_a, KMOD_NONE, C, 'a'},
    {"shifted letter", SDLK_q, KMOD_LSHIFT, C, 'Q'},
    {"caps lock letter", SDLK_q, KMOD_CAPS, C, 'Q'},
    {"shift undoes caps lock", SDLK_q, KMOD_CAPS | KMOD_RSHIFT, C, 'q'},
    {"caps lock leaves digits", SDLK_1, KMOD_CAPS, C, '1'},
    {"shifted digit", SDLK_1, KMOD_LSHIFT, C, '!'},
    {"shifted punctuation", SDLK_SLASH, KMOD_RSHIFT, C, '?'},
    {"shifted quote", SDLK_QUOTE, KMOD_LSHIFT, C, '"'},
    {"space", SDLK_SPACE, KMOD_NONE, C, ' '},
    {"enter", SDLK_RETURN, KMOD_NONE, C, 13},
    {"keypad enter", SDLK_KP_ENTER, KMOD_NONE, C, 13},
    {"escape", SDLK_ESCAPE, KMOD_NONE, C, 27},
    {"backspace", SDLK_BACKSPACE, KMOD_NONE, C, 8},
    {"tab", SDLK_TAB, KMOD_NONE, C, 9},
    {"shift tab", SDLK_TAB, KMOD_LSHIFT, E, 15},
    {"ctrl a", SDLK_a, KMOD_LCTRL, C, 1},
    {"ctrl z", SDLK_z, KMOD_RCTRL, C, 26},
    {"ctrl c", SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, C, 3},
    {"alt letter", SDLK_x, KMOD_LALT, E, 45},
    {"f1", SDLK_F1, KMOD_NONE, E, 59},
    {"f10", SDLK_F10, KMOD_NONE, E, 68},
    {"home", SDLK_HOME, KMOD_NONE, E, 71},
    {"up", SDLK_UP, KMOD_NONE, E, 72},
    {"page up", SDLK_PAGEUP, KMOD_NONE, E, 73},
    {"left", SDLK_LEFT, KMOD_NONE, E, 75},
    {"right", SDLK_RIGHT, KMOD_NONE, E, 77},
    {"end", SDLK_END, KMOD_NONE, E, 79},
    {"down", SDLK_DOWN, KMOD_NONE, E, 80},
    {"page down", SDLK_PAGEDOWN, KMOD_NONE, E, 81},
    {"insert", SDLK_INSERT, KMOD_NONE, E, 82},
    {"delete", SDLK_DELETE, KMOD_NONE, E, 83},
    {"keypad digit with num lock", SDLK_KP_7, KMOD_NUM, C, '7'},
    {"keypad without num lock", SDLK_KP_8, KMOD_NONE, E, 72},
    {"keypad shift inverts num lock", SDLK_KP_2, KMOD_NUM | KMOD_LSHIFT, E, 80},
    {"keypad period", SDLK_KP_PERIOD, KMOD_NONE, E, 83},
    {"keypad 5 without num lock", SDLK_KP_5, KMOD_NONE, N, 0},
    {"keypad operator", SDLK_KP_PLUS, KMOD_NONE, C, '+'},
    {"left shift alone", SDLK_LSHIFT, KMOD_LSHIFT, N, 0},
    {"ctrl alone", SDLK_RCTRL, KMOD_RCTRL, N, 0},
    {"alt alone", SDLK_LALT, KMOD_LALT, N, 0},
    {"caps lock alone", SDLK_CAPSLOCK, KMOD_CAPS, N, 0},
    {"num lock alone", SDLK_NUMLOCKCLEAR, KMOD_NUM, N, 0},
    {"a key the PC did not have", SDLK_AUDIOPLAY, KMOD_NONE, N, 0},
    {"a letter of another alphabet", 0xE9, KMOD_NONE, N, 0},
};

TEST(KeyMap, KeysGiveTheirDosCodes) {
    for (const Case& c : kCases) {
        DosKey got = host::sdl::dos_key(c.key, c.mod);
        EXPECT_EQ(got.kind, c.kind) << c.what;
        // A key that gives nothing is judged by its kind alone, so dos_key may leave any code in
        // such a result.
        if (c.kind != N) {
            EXPECT_EQ(got.code, c.code) << c.what;
        }
    }
}

TEST(KeyMap, HostKeysAreTakenBeforeTheGame) {
    using host::sdl::HostKey;
    // Alt is what claims Enter for the window, on the main keys and on the keypad; the last two
    // checks show that Enter alone or with Ctrl is left for the program.
    EXPECT_EQ(host::sdl::host_key(SDLK_RETURN, KMOD_LALT), HostKey::kFullscreen);
    EXPECT_EQ(host::sdl::host_key(SDLK_KP_ENTER, KMOD_RALT), HostKey::kFullscreen);
    EXPECT_EQ(host::sdl::host_key(SDLK_F11, KMOD_NONE), HostKey::kFullscreen);
    // F11 needs no modifier, and holding Shift does not hand it back to the program.
    EXPECT_EQ(host::sdl::host_key(SDLK_F11, KMOD_LSHIFT), HostKey::kFullscreen);
    EXPECT_EQ(host::sdl::host_key(SDLK_F12, KMOD_NONE), HostKey::kScreenshot);
    EXPECT_EQ(host::sdl::host_key(SDLK_F2, KMOD_NONE), HostKey::kSpeech);
    EXPECT_EQ(host::sdl::host_key(SDLK_RETURN, KMOD_NONE), HostKey::kNone);
    EXPECT_EQ(host::sdl::host_key(SDLK_RETURN, KMOD_LCTRL), HostKey::kNone);
}

TEST(KeyMap, ShiftFlagsFollowTheBiosLayout) {
    EXPECT_EQ(host::sdl::bios_shift_flags(KMOD_NONE), 0);
    EXPECT_EQ(host::sdl::bios_shift_flags(KMOD_RSHIFT), 0x01);
    EXPECT_EQ(host::sdl::bios_shift_flags(KMOD_LSHIFT), 0x02);
    // Left and right Ctrl share one bit, whereas the two Shift keys above have a bit each.
    EXPECT_EQ(host::sdl::bios_shift_flags(KMOD_LCTRL), 0x04);
    EXPECT_EQ(host::sdl::bios_shift_flags(KMOD_RCTRL), 0x04);
    EXPECT_EQ(host::sdl::bios_shift_flags(KMOD_RALT), 0x08);
    EXPECT_EQ(host::sdl::bios_shift_flags(KMOD_NUM), 0x20);
    EXPECT_EQ(host::sdl::bios_shift_flags(KMOD_CAPS), 0x40);
    // Held keys and locks combine in one byte: 0x02 + 0x01 + 0x04 + 0x20 = 0x27.
    EXPECT_EQ(host::sdl::bios_shift_flags(KMOD_LSHIFT | KMOD_RSHIFT | KMOD_LCTRL | KMOD_NUM), 0x27);
}

}  // namespace
