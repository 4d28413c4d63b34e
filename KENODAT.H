// SPDX-License-Identifier: MIT
// The layout of KENO.DAT: eleven image blocks one after another, no header, no gaps. Each is
// read in file order at start-up and put on the screen at its corner. The game, the art maker,
// the picture tools, the tests and the benchmarks all take the layout from here.
#pragma once

// Block sizes: title, board strip, side panel, push button.
constexpr unsigned titlesize = 28326, stripsize = 18486, panelsize = 8930, buttonsize = 806;
// A push button is square: its picture, its click box and its press animation's frame.
constexpr int buttonside = 40;

struct datblock {
    unsigned offset, size;  // where the block lies in the file
    int x, y;               // its top-left corner on the screen
};

// In file order: the title picture (title screen), board strips 1 to 4 (numbers 1-20, 21-40,
// 41-60, 61-80), the side panel, and the buttons PLAY, quit, coin, max bet, erase; on screen the
// buttons stand left to right as PLAY, coin, max bet, erase, quit.
constexpr int datblocks = 11;
// clang-format off
constexpr datblock kenodat[datblocks] = {
    {     0, titlesize,  165, 120},
    { 28326, stripsize,    8,   7},
    { 46812, stripsize,    8,  91},
    { 65298, stripsize,    8, 175},
    { 83784, stripsize,    8, 259},
    {102270, panelsize,  452,   4},
    {111200, buttonsize,   8, 430},
    {112006, buttonsize, 408, 430},
    {112812, buttonsize, 108, 430},
    {113618, buttonsize, 208, 430},
    {114424, buttonsize, 308, 430},
};
// clang-format on
constexpr unsigned datsize = 115230;  // the whole file

// Indices into kenodat.
constexpr int titleblock = 0, stripblock = 1, panelblock = 5;
constexpr int playblock = 6, quitblock = 7, coinblock = 8, maxbetblock = 9, eraseblock = 10;

constexpr bool blocksabut() {
    for (int i = 1; i < datblocks; i++)
        if (kenodat[i].offset != kenodat[i - 1].offset + kenodat[i - 1].size) return false;
    return kenodat[0].offset == 0 &&
           kenodat[datblocks - 1].offset + kenodat[datblocks - 1].size == datsize;
}
static_assert(blocksabut(), "the blocks of KENO.DAT lie one after another and fill the file");
