// Where the game takes every picture of KENO.DAT from and where it puts it: the block table, the
// shapes the game relies on, and the places where it writes texts on the red background.
#pragma once

#include <cstdint>

namespace pictures {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kBackground = 4;  // red: the colour the game erases its texts with
constexpr uint32_t kFileSize = 115230;

enum class Kind { title, strip, panel, button };

struct Block {
    const char* file;  // picture file name of unpack and pack
    const char* what;  // for messages
    Kind kind;
    uint32_t offset, size;
    int x, y;  // top-left corner on screen
};

// In file order. The title goes on the title screen, the others on the playing screen.
constexpr int kBlocks = 11;
constexpr Block kBlockTable[kBlocks] = {
    {"01-title.png", "title picture", Kind::title, 0, 28326, 165, 120},
    {"02-board-1-20.png", "board strip 1, numbers 1 to 20", Kind::strip, 28326, 18486, 8, 7},
    {"03-board-21-40.png", "board strip 2, numbers 21 to 40", Kind::strip, 46812, 18486, 8, 91},
    {"04-board-41-60.png", "board strip 3, numbers 41 to 60", Kind::strip, 65298, 18486, 8, 175},
    {"05-board-61-80.png", "board strip 4, numbers 61 to 80", Kind::strip, 83784, 18486, 8, 259},
    {"06-panel.png", "side panel", Kind::panel, 102270, 8930, 452, 4},
    {"07-button-play.png", "PLAY button", Kind::button, 111200, 806, 8, 430},
    {"08-button-quit.png", "quit button", Kind::button, 112006, 806, 408, 430},
    {"09-button-coin.png", "coin button", Kind::button, 112812, 806, 108, 430},
    {"10-button-maxbet.png", "max-bet button", Kind::button, 113618, 806, 208, 430},
    {"11-button-erase.png", "erase button", Kind::button, 114424, 806, 308, 430},
};

// Shapes: a title of B x H = 7080 that fits on the screen from (165, 120); strips 84 rows of 55
// bytes; the panel 97 rows of 23 bytes, so that it ends at y = 100 above the payoff chart; buttons
// 40 x 40, the size of their click boxes and of the press animation's frame.
constexpr int kTitleMaxWidth = 475, kTitleMaxHeight = 360;
constexpr int kStripHeight = 84, kStripBytes = 55;
constexpr int kPanelHeight = 97, kPanelBytes = 23;
constexpr int kButtonSide = 40;

// Texts are erased by drawing them again in red, so these must show the background.
struct TextArea {
    const char* what;
    int left, top, right, bottom;  // inclusive
};
constexpr TextArea kTextAreas[] = {
    {"the prompt line", 60, 347, 403, 354},
    {"the coin readout", 8, 362, 90, 369},
    {"the credit readout", 8, 375, 132, 382},
    {"the win readout", 185, 375, 282, 382},
    {"the hit readout", 375, 375, 435, 382},
    {"the payoff chart", 470, 105, 621, 472},
};

}  // namespace pictures
