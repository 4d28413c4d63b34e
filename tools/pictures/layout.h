// SPDX-License-Identifier: MIT
// What the picture tools know of KENO.DAT beyond its layout (KENODAT.H): every block's picture
// file and kind, the shapes the game relies on, and the places where it writes texts on the red
// background.
#pragma once

#include <cstdint>

#include "KENODAT.H"

namespace pictures {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kBackground = 4;  // red: the colour the game erases its texts with
constexpr uint32_t kFileSize = datsize;

enum class Kind { title, strip, panel, button };

struct Block {
    const char* file;  // picture file name of unpack and pack
    const char* what;  // for messages
    Kind kind;
    uint32_t offset, size;  // from kenodat
    int x, y;               // top-left corner on screen, from kenodat
};

constexpr Block block(int index, const char* file, const char* what, Kind kind) {
    const datblock& b = kenodat[index];
    return {file, what, kind, b.offset, b.size, b.x, b.y};
}

// In file order. The title goes on the title screen, the others on the playing screen.
constexpr int kBlocks = datblocks;
constexpr Block kBlockTable[kBlocks] = {
    block(0, "01-title.png", "title picture", Kind::title),
    block(1, "02-board-1-20.png", "board strip 1, numbers 1 to 20", Kind::strip),
    block(2, "03-board-21-40.png", "board strip 2, numbers 21 to 40", Kind::strip),
    block(3, "04-board-41-60.png", "board strip 3, numbers 41 to 60", Kind::strip),
    block(4, "05-board-61-80.png", "board strip 4, numbers 61 to 80", Kind::strip),
    block(5, "06-panel.png", "side panel", Kind::panel),
    block(6, "07-button-play.png", "PLAY button", Kind::button),
    block(7, "08-button-quit.png", "quit button", Kind::button),
    block(8, "09-button-coin.png", "coin button", Kind::button),
    block(9, "10-button-maxbet.png", "max-bet button", Kind::button),
    block(10, "11-button-erase.png", "erase button", Kind::button),
};

// Shapes: a title of B x H = 7080 that fits on the screen from (165, 120); strips 84 rows of 55
// bytes; the panel 97 rows of 23 bytes, so that it ends at y = 100 above the payoff chart; buttons
// 40 x 40, the size of their click boxes and of the press animation's frame.
constexpr int kTitleMaxWidth = 475, kTitleMaxHeight = 360;
constexpr int kStripHeight = 84, kStripBytes = 55;
constexpr int kPanelHeight = 97, kPanelBytes = 23;
constexpr int kButtonSide = buttonside;

// Texts are erased by drawing them again in red, so these must show the background.
struct TextArea {
    const char* what;
    int left, top, right, bottom;  // inclusive
};
constexpr TextArea kTextAreas[] = {
    {"the prompt line", 60, 347, 403, 354},   {"the coin readout", 8, 362, 90, 369},
    {"the credit readout", 8, 375, 132, 382}, {"the win readout", 185, 375, 282, 382},
    {"the hit readout", 375, 375, 435, 382},  {"the payoff chart", 470, 105, 621, 472},
};

}  // namespace pictures
