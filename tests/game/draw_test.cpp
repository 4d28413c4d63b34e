// SPDX-License-Identifier: MIT
// The draw: 20 different numbers from 1 to 80, every number as likely as any other.
#include <gtest/gtest.h>

#include <set>

#include "graphics/runtime.h"
#include "screen.h"

namespace {

TEST(Draw, GivesTwentyDifferentNumbersFromOneToEighty) {
    for (unsigned seed = 0; seed < 2000; seed++) {
        dos::srand(seed);
        draw();
        std::set<int> seen;
        for (int n : pkd) {
            EXPECT_GE(n, 1) << "seed " << seed;
            EXPECT_LE(n, 80) << "seed " << seed;
            seen.insert(n);
        }
        ASSERT_EQ(seen.size(), 20u) << "seed " << seed;
    }
}

TEST(Draw, RandomStaysBelowItsBound) {
    // rand() spans 0 to 32767; the highest values must still give 79, the lowest 0.
    int lowest = 80, highest = -1;
    dos::srand(1);
    for (int i = 0; i < 200000; i++) {
        int r = random(80);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 79);
}

TEST(Draw, EveryNumberComesUpAboutEquallyOften) {
    // One game per seed, the way every game reseeds from the clock: 5000 games, 100000 numbers.
    const int games = 5000;
    int count[81] = {};
    for (int game = 0; game < games; game++) {
        dos::srand(unsigned(game) * 7919u & 0xFFFFu);
        draw();
        for (int n : pkd) count[n]++;
    }
    const double expected = games * 20 / 80.0;
    double chi2 = 0;
    for (int n = 1; n <= 80; n++) chi2 += (count[n] - expected) * (count[n] - expected) / expected;
    // 79 degrees of freedom: the 99th percentile of chi-square is 111.14.
    EXPECT_LT(chi2, 111.14);
}

}  // namespace
