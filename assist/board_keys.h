// SPDX-License-Identifier: MIT
// The board under the keys. The game reads no key once its board is up (it throws them away),
// so there they are the player's: a cursor over the 80 numbers and the buttons' row, whose moves
// and presses reach the game as the mouse's own input (a pointer move, a press and a release
// through the mouse driver), decided on the program's clock. A script or a recording that gives
// the same keys at the same moments plays the same game.
//
//   arrows          move the cursor (rows of ten; Down from the last row reaches the buttons'
//                   row, Up leaves it)
//   Enter, Space    press what the cursor is on (the quit button: twice within 2 seconds)
//   1 to 80         typed, two digits within a second: the cursor goes to that number
//   C M P E         the coin, max-bet, PLAY and erase buttons
//   Q               twice within 2 seconds: the quit button
//   R               reads the payoff chart for the current picks aloud
//   S               says the whole state again: picks, coins, credits, the last game
//   H               says these keys
//
// Until the board is up (on the title) every key goes to the game, as before. While a game is
// being played (from PLAY to the cleared board) the keys press nothing, and say so.
#pragma once

#include <cstdint>

namespace assist::board_keys {

// A new run: the cursor on number 1.
void reset();
// A key reaching the machine at `ms` on the program's clock; true when the board took it.
bool key(bool extended, int code, int64_t ms);

}  // namespace assist::board_keys
