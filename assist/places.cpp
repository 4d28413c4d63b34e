// SPDX-License-Identifier: MIT
// The places on the board and the buttons' row.
#include "assist/places.h"

#include "BOARD.H"
#include "KENODAT.H"
#include "host/host.h"

namespace assist {
namespace {

// The datblocks of the buttons, in their places' order (left to right).
constexpr int kButtonBlocks[] = {playblock, coinblock, maxbetblock, eraseblock, quitblock};

}  // namespace

Box box(int place) {
    if (place >= 1 && place <= 80) {
        const boardcell& b = board[place - 1];
        return {b.left, b.top, b.right, b.bottom};
    }
    const datblock& d = kenodat[kButtonBlocks[place - kFirstButton]];
    return {d.x, d.y, d.x + buttonside - 1, d.y + buttonside - 1};
}

int place_at(int x, int y) {
    for (int place = 1; place <= kLastButton; ++place) {
        const Box b = box(place);
        if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) return place;
    }
    return kNowhere;
}

Cell cell(int number) {
    const boardcell& b = board[number - 1];
    switch (host::video_memory()[b.ko * host::kScreenWidth + b.jo]) {
    case 15:
        return Cell::free;
    case 9:
        return Cell::picked;
    case 7:
        return Cell::drawn;
    case 12:
        return Cell::hit;
    default:
        return Cell::unknown;
    }
}

}  // namespace assist
