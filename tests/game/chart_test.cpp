// SPDX-License-Identifier: MIT
// The payoff chart: exactly its texts at their places, and an erase that leaves nothing behind.
#include <gtest/gtest.h>

#include "screen.h"

namespace {

// The chart for `picks` written out from the pay table: title, then for every paying catch its
// header and five coin lines, each line padded between "-" and "$" to the chart's width.
std::vector<Text> expected_chart(int picks) {
    const int width[11] = {0, 16, 17, 17, 17, 17, 17, 18, 18, 19, 19};
    const int title_x[11] = {0, 485, 485, 485, 485, 485, 485, 490, 485, 495, 495};
    std::vector<Text> texts{{title_x[picks], 105, "P A Y O F F S"}};
    int y = 115;
    for (int h = 1; h <= picks; h++) {
        if (paytable[picks][h] == 0) continue;
        texts.push_back({470, y, std::to_string(h) + " of " + std::to_string(picks) + "="});
        y += 10;
        for (int c = 1; c <= 5; c++) {
            std::string amount = "$" + std::to_string(c * paytable[picks][h]) + ".00";
            std::string head = std::to_string(c) + (c == 1 ? " coin  -" : " coins -");
            texts.push_back(
                {470, y, head + std::string(width[picks] - 9 - amount.size(), ' ') + amount});
            y += 10;
        }
    }
    return texts;
}

TEST(Chart, ExpectedTextsMatchTheLinesTheLayoutShows) {
    // A check of the builder above on the lines given for the 3-pick chart and the width rule.
    std::vector<Text> three = expected_chart(3);
    ASSERT_EQ(three.size(), 13u);
    EXPECT_EQ(three[1].text, "2 of 3=");
    EXPECT_EQ(three[2].text, "1 coin  -   $1.00");
    EXPECT_EQ(three[10].text, "3 coins - $126.00");
    EXPECT_EQ(three[12].text, "5 coins - $210.00");
    EXPECT_EQ(three[12].y, 225);
    EXPECT_EQ(expected_chart(1)[2].text, "1 coin  -  $3.00");
    EXPECT_EQ(expected_chart(7)[0].x, 490);
    std::vector<Text> ten = expected_chart(10);
    EXPECT_EQ(ten.back().text, "5 coins -$125000.00");
    EXPECT_EQ(ten.back().y, 465);
}

TEST(Chart, DrawsExactlyItsTextsAndErasesThemAgain) {
    reset_game_state();
    for (int picks = 1; picks <= 10; picks++) {
        Video want = rendered(expected_chart(picks));
        red_screen();
        Video red = video();
        chart(picks, 15);
        EXPECT_EQ(getcolor(), 15);
        EXPECT_TRUE(video() == want) << picks << " picks: " << differences(video(), want);
        chart(picks, 4);
        EXPECT_EQ(getcolor(), 4);
        EXPECT_TRUE(video() == red) << picks << " picks, erased: " << differences(video(), red);
    }
}

TEST(Chart, OutsideOneToTenDrawsNothingButSetsTheColour) {
    for (int picks : {0, 11, -1}) {
        red_screen();
        Video red = video();
        chart(picks, 15);
        EXPECT_TRUE(video() == red) << picks;
        EXPECT_EQ(getcolor(), 15);
    }
}

TEST(Chart, GoingFromSixPicksToSevenLeavesNoStrayPixel) {
    reset_game_state();
    Video seven = rendered(expected_chart(7));
    red_screen();
    regu = 6;
    chart(regu, 15);
    chart(regu, 4);
    chart(7, 15);
    EXPECT_TRUE(video() == seven) << differences(video(), seven);
}

}  // namespace
