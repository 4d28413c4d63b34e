// SPDX-License-Identifier: MIT
// The run-time library's clock, random numbers and abort.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/runtime.h"
#include "host/host.h"

// From seed 1 the state becomes 22695478, whose bits 16 to 30 are 346. Seed 0 first gives state 1
// and returns 0, then continues as seed 1 does, one place later.
TEST(Rand, FollowsTheRunTimesSequenceForEachSeed) {
    // state = state * 22695477 + 1 (mod 2^32), rand = bits 16..30 of the state.
    struct Case {
        unsigned seed;
        int first[5];
    };
    const Case cases[] = {
        {1, {346, 130, 10982, 1090, 11656}},
        {0, {0, 346, 130, 10982, 1090}},
        {12345, {15301, 24996, 10921, 23577, 19316}},
        {4294967295u, {32421, 561, 22046, 20874, 23292}},
    };
    for (const Case& c : cases) {
        dos::srand(c.seed);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(dos::rand(), c.first[i]) << "seed " << c.seed << " #" << i;
    }
}

TEST(Rand, StaysWithinZeroTo32767AndCoversIt) {
    dos::srand(2024);
    int low = 32767, high = 0;
    for (int i = 0; i < 200000; ++i) {
        int r = dos::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        low = std::min(low, r);
        high = std::max(high, r);
    }
    // About 98 of the 200000 draws should fall among the lowest 16 values, and as many among the
    // highest 16. The fixed seed makes the outcome the same on every run.
    EXPECT_LT(low, 16);
    EXPECT_GT(high, 32751);
}

TEST(RandDeathTest, WithoutSrandStartsAsSeedOne) {
    // A fresh process, so that no other test has moved the generator.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The && makes the calls run in order, so 346 must come first and 130 second.
    EXPECT_EXIT(std::exit(dos::rand() == 346 && dos::rand() == 130 ? 7 : 1),
                testing::ExitedWithCode(7), "");
}

// The time is both returned and stored, and a null pointer just skips the storing.
TEST(Time, GivesTheHostsSecondsAndStoresThem) {
    host::Options options;
    options.headless = true;
    options.clock = 1700000000;
    host::configure(options);
    long stored = 0;
    EXPECT_EQ(dos::time(&stored), 1700000000);
    EXPECT_EQ(stored, 1700000000);
    EXPECT_EQ(dos::time(nullptr), 1700000000);
}

TEST(AbortDeathTest, SaysAbnormalProgramTerminationAndEndsWithStatusThree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    host::Options options;
    options.headless = true;
    host::configure(options);
    // ExitedWithCode fails if a signal ends the process, so dos::abort has to exit normally with
    // status 3.
    EXPECT_EXIT(dos::abort(), testing::ExitedWithCode(3), "^Abnormal program termination\n$");
}
