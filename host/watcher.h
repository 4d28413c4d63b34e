// SPDX-License-Identifier: MIT
// What may watch the program from beside the game: told of each step the program takes and of
// the presses it reads, offered every key before the keyboard buffer, and able to move and click
// the mouse as the player's hand would. The program's boot installs one (assist/, which speaks
// for a player who cannot see the screen and puts the board under the keys), as it installs the
// window back end; the machine itself never names it.
#pragma once

#include <cstdint>

namespace host {

// The services a step comes from.
enum class Service { pause, key_poll, key_wait, mouse, tone, voice };

struct Watcher {
    // A new run: configure() was called.
    void (*reset)() = nullptr;
    // The program called a service that waits, polls or sounds (delay, kbhit, getch, int 33h, a
    // tone, a far call to the voice driver): what it has drawn and set until now is what the
    // player meets next. `pause_ms` is the length of a delay, 0 for every other service.
    void (*step)(Service service, unsigned pause_ms) = nullptr;
    // The program read the presses of the left button (int 33h service 5) and there were some,
    // the last at (x, y).
    void (*press_read)(int x, int y) = nullptr;
    // A key reaches the machine at `ms` on the program's clock (the moment a script or a
    // recording gives it): true takes it, and the keyboard buffer never has it.
    bool (*key)(bool extended, int code, int64_t ms) = nullptr;
};

// Installs `watcher`; it stays across configure().
void set_watcher(const Watcher& watcher);

// For the watcher, inside its `key`: the mouse as the player moves it, input to the mouse driver
// exactly as a back end hands it over.
void mouse_moved(int x, int y);
void mouse_clicked(int x, int y);  // the left button down and up at (x, y)

// The driver shows its pointer (its show counter is at 0).
bool pointer_shown();

}  // namespace host
