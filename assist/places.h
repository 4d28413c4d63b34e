// SPDX-License-Identifier: MIT
// What a press or the keyboard cursor can be on: one of the 80 numbers or one of the five push
// buttons, with its box on the screen and the state the picture gives a number.
#pragma once

namespace assist {

// A place: 1 to 80 a number, then the buttons in the order they stand from left to right; 0 is
// nowhere.
enum Place : int { kNowhere = 0, kPlay = 81, kCoin, kMaxBet, kErase, kQuit };
constexpr int kFirstButton = kPlay, kLastButton = kQuit;

// The box of `place` (1 to 85), all four edges inside.
struct Box {
    int left, top, right, bottom;
    int x() const { return (left + right) / 2; }
    int y() const { return (top + bottom) / 2; }
};
Box box(int place);

// The place whose box holds (x, y), or kNowhere.
int place_at(int x, int y);

// A number's state, as the colour at its probe point says it (BOARD.H), the way the game itself
// reads it.
enum class Cell { free, picked, drawn, hit, unknown };
Cell cell(int number);

}  // namespace assist
