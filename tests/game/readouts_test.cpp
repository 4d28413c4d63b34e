// SPDX-License-Identifier: MIT
// The credit and hit readouts: the digits they show, their colours, and erases that take off
// exactly what was drawn.
#include <gtest/gtest.h>

#include "screen.h"

namespace {

const int place_x[6] = {75, 85, 95, 105, 115, 125};

// The credit readout as it should look: the label, then `digits` (six characters, ' ' for a
// place left empty) at the six places, all in `colour`.
std::vector<Text> credits(const std::string& digits, int colour) {
    std::vector<Text> texts{{8, 375, "CREDITS: ", colour}};
    for (int i = 0; i < 6; i++)
        if (digits[i] != ' ') texts.push_back({place_x[i], 375, std::string(1, digits[i]), colour});
    return texts;
}

struct CreditCase {
    int32_t money;
    const char* digits;
    int colour;
};

TEST(Credits, EveryValueShowsItsSixPlacesAndTheEraseLeavesTheLabel) {
    const CreditCase cases[] = {
        {100, "000100", 15},     {0, "000000", 15},      {40000, "040000", 15},
        {65535, "065535", 15},   {999999, "999999", 15}, {1000000, " 00000", 15},
        {1234567, " 34567", 15}, {-1, "-00001", 0},      {-3, "-00003", 0},
        {-100000, "-00000", 0},
    };
    for (const CreditCase& c : cases) {
        Video want = rendered(credits(c.digits, c.colour));
        Video label = rendered(credits("      ", c.colour));
        reset_game_state();
        red_screen();
        money = c.money;
        showmoneynot();
        showmoney();
        EXPECT_TRUE(video() == want) << c.money << ": " << differences(video(), want);
        showmoneynot();
        EXPECT_TRUE(video() == label) << c.money << " erased: " << differences(video(), label);
    }
}

TEST(Credits, ACoinAtNoCreditsTurnsTheReadoutBlackAndAWinTurnsItWhite) {
    Video start = rendered(credits("000100", 15));
    Video black = rendered(credits("-00001", 0));
    Video white = rendered(credits("000035", 15));
    reset_game_state();
    red_screen();
    showmoneynot();  // as start-up does
    showmoney();
    EXPECT_TRUE(video() == start) << differences(video(), start);

    money = 0;
    showmoneynot();
    showmoney();
    money -= 1;  // the coin button changes money, then erases and draws
    showmoneynot();
    showmoney();
    EXPECT_TRUE(video() == black) << differences(video(), black);

    showmoneynot();  // the end of a game erases, pays, then draws
    money += 36;
    showmoney();
    EXPECT_TRUE(video() == white) << differences(video(), white);
}

TEST(Coins, EraseThenShowWithTheSameBetLeavesTheReadoutAsItWas) {
    Video three = rendered({{8, 362, "COINS IN:"}, {83, 362, "3"}});
    Video four = rendered({{8, 362, "COINS IN:"}, {83, 362, "4"}});
    reset_game_state();
    red_screen();
    bet = 3;
    showcoins(15);
    EXPECT_TRUE(video() == three) << differences(video(), three);
    showcoins(4);
    showcoins(15);
    EXPECT_TRUE(video() == three) << differences(video(), three);
    showcoins(4);  // the coin button's order: erase, change the bet, draw
    bet = 4;
    showcoins(15);
    EXPECT_TRUE(video() == four) << differences(video(), four);
}

TEST(Hits, ShowsZeroToNineAndTenAndTheEraseTakesItAllOff) {
    Video zero = rendered({{420, 375, "0"}});
    Video nine = rendered({{420, 375, "9"}});
    Video ten = rendered({{420, 375, "1"}, {428, 375, "0"}});
    reset_game_state();
    red_screen();
    Video red = video();
    showhitsnot();  // nothing on screen yet: a red 0 changes nothing
    EXPECT_TRUE(video() == red);
    const std::pair<int, const Video*> steps[] = {{0, &zero}, {9, &nine}, {10, &ten}};
    for (const auto& [count, want] : steps) {
        hits = int16_t(count);
        showhits();
        EXPECT_EQ(oldhits, count);
        EXPECT_TRUE(video() == *want) << count << " hits: " << differences(video(), *want);
    }
    showhitsnot();
    EXPECT_TRUE(video() == red) << "after the erase: " << differences(video(), red);
}

TEST(Win, ShowsSixPlacesWithLeadingZerosAndErasesThem) {
    reset_game_state();
    for (int32_t amount : {125000, 35000, 35}) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06d", int(amount));
        std::vector<Text> texts{{185, 375, "WIN:"}};
        for (int i = 0; i < 6; i++) texts.push_back({225 + 10 * i, 375, std::string(1, digits[i])});
        Video want = rendered(texts);
        red_screen();
        Video red = video();
        win = amount;
        showwin(0);
        EXPECT_TRUE(video() == want) << amount << ": " << differences(video(), want);
        showwin(1);
        EXPECT_TRUE(video() == red) << amount << " erased: " << differences(video(), red);
    }
}

}  // namespace
