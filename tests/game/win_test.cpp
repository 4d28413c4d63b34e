// SPDX-License-Identifier: MIT
// The win computation: the pay table's cell times the coins, or win left as it was.
#include <gtest/gtest.h>

#include "screen.h"

namespace {

struct WinCase {
    int picks, hits, coins;
    int32_t before, expected;
};

TEST(Figurewin, PaysTheCellTimesTheCoinsOrLeavesWinAlone) {
    const WinCase cases[] = {
        {1, 1, 1, 0, 3},     {3, 2, 4, 0, 4},     {4, 4, 5, 0, 560},
        {7, 7, 5, 0, 35000}, {8, 8, 2, 0, 36000}, {10, 10, 5, 0, 125000},  // beyond 16 bits
        {8, 4, 3, 0, 0},                                                   // no cell: untouched
        {8, 4, 3, 77, 77},                                                 // untouched, not zeroed
        {5, 2, 5, 0, 0},  // other rows pay for 2 hits; this one does not
        {10, 0, 5, 0, 0},    {0, 0, 5, 0, 0},
    };
    for (const WinCase& c : cases) {
        reset_game_state();
        hm = int16_t(c.picks);
        hits = int16_t(c.hits);
        bet = int16_t(c.coins);
        win = c.before;
        figurewin();
        EXPECT_EQ(win, c.expected)
            << c.picks << " picks, " << c.hits << " hits, " << c.coins << " coins";
    }
}

TEST(Figurewin, ALaterHitOverwritesTheEarlierWin) {
    reset_game_state();
    hm = 10;
    bet = 3;
    hits = 5;
    figurewin();
    EXPECT_EQ(win, 6);
    hits = 6;
    figurewin();
    EXPECT_EQ(win, 60);
}

TEST(Paytable, PayingCatchesRunUnbrokenUpToThePickCount) {
    const int lowest[11] = {0, 1, 2, 2, 2, 3, 3, 4, 5, 5, 5};
    for (int k = 1; k <= 10; k++)
        for (int h = 0; h <= 10; h++)
            EXPECT_EQ(paytable[k][h] != 0, h >= lowest[k] && h <= k) << k << " picks, " << h;
}

}  // namespace
