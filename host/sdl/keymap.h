// SPDX-License-Identifier: MIT
// What a key pressed in the window means to the machine: a DOS keystroke for the keyboard buffer,
// a key the host keeps for itself, and the BIOS shift flags. Internal to the SDL back end.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

namespace host::sdl {

// The keystroke getch sees: a character code, or an extended key (getch gives 0, then `code`).
struct DosKey {
    enum Kind { kNone, kCharacter, kExtended };
    Kind kind = kNone;
    int code = 0;
};

// The keystroke for a key going down with the modifier state `mod` (SDL_Keymod bits, the key's
// own modifier included). Modifiers alone, and keys a PC keyboard did not have, give kNone.
// Shifted punctuation follows the US layout, as the BIOS did.
DosKey dos_key(SDL_Keycode key, uint16_t mod);

// Keys that never reach the program: Alt+Enter and F11 toggle fullscreen, F12 takes a
// screenshot, F2 turns speech on or off.
enum class HostKey { kNone, kFullscreen, kScreenshot, kSpeech };
HostKey host_key(SDL_Keycode key, uint16_t mod);

// The BIOS shift flags for a modifier state: bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt,
// 4 Scroll Lock, 5 Num Lock, 6 Caps Lock.
uint8_t bios_shift_flags(uint16_t mod);

}  // namespace host::sdl
