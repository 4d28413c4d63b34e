// SPDX-License-Identifier: MIT
// What the game shows, said as short phrases for a player who cannot see the screen
// (host::say): the title, the board and its prompt, each pick and give-back, coins and credits,
// PLAY, every drawn number as it is marked, the draw's end, erase, the game's end.
//
// It reads the game's module-level state (KENO.H) after each step of the program (host/watcher.h)
// and says what changed. The board's numbers keep their state in the colour of their digits,
// which the game reads at each number's probe point; the observer reads those same 80 points and
// nothing else of the screen. It never changes what the game sees.
#pragma once

#include "host/watcher.h"

namespace assist::observer {

// A new run.
void reset();
// The program took a step (host::Watcher::step).
void step(host::Service service, unsigned pause_ms);
// The program read presses of the left button, the last at (x, y): a press the game will refuse
// is said here, with why.
void press_read(int x, int y);

// The playing screen has been shown (the game has shown its pointer).
bool board_up();
// A game is under way: from the accepted PLAY to the board cleared after the draw.
bool playing();

// What the player asks for through the keys (board_keys.h).
void say_place(int place);  // the cursor stands on `place`: "17, picked", "PLAY button"
void say_chart();           // the payoff chart for the current picks
void say_state();           // picks, coins, credits, last win
void say_keys();            // the board's keys
void say_quit_again();      // what a second Q does
void say_wait();            // a press the keys do not make while a game is under way

}  // namespace assist::observer
