// SPDX-License-Identifier: MIT
// The window's presents on a clock the test moves: a picture the program drew reaches the window
// within one short pause however the program cuts up its waits, while a lone short pause keeps
// its length.
#include "host/sdl/present_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using host::sdl::PresentPacing;

constexpr int64_t kMs = 1000;
constexpr int64_t kRefresh = 1000000 / 60;

// The window as its wait_until runs a pause: presents the waiting picture when the pacing lets
// it and it is due, else sleeps to the deadline (or to the next frame, when a present may come).
struct Window {
    PresentPacing pacing;
    int64_t now = 0;
    int64_t present_takes = 0;
    bool pending = false;
    int64_t drawn_at = -1, shown_at = -1;
    int64_t overrun = 0;  // the most a pause ended past its deadline

    explicit Window(int64_t takes) : present_takes(takes) {
        pacing.set_frame_period(kRefresh);
        pacing.restart(0);
        present();  // what presents cost is known from one already made
        now = 100 * kMs;
    }
    void present() {
        pacing.presented(now, present_takes);
        now += present_takes;
        if (pending) shown_at = now;
        pending = false;
    }
    void draw() {
        pending = true;
        drawn_at = now;
    }
    void pause(int64_t length) {
        const int64_t deadline = now + length;
        while (now < deadline) {
            const bool may = pacing.may_present_in_pause(now, deadline, pending);
            if (may && pending && pacing.due(now)) {
                present();
                continue;
            }
            now = may && pending ? std::min(deadline, pacing.next_frame_us()) : deadline;
        }
        overrun = std::max(overrun, now - deadline);
    }
};

struct Case {
    const char* what;
    int64_t present_takes;
    std::vector<int64_t> pauses;  // after the picture is drawn
    int64_t shown_within;         // after it was drawn, counting the present itself
};

std::vector<int64_t> times(int n, int64_t pause) {
    return std::vector<int64_t>(size_t(n), pause);
}

TEST(PresentPacing, APictureReachesTheWindowWithinOneShortPause) {
    const Case cases[] = {
        {"a long pause, vsync presents", kRefresh, {250 * kMs}, kRefresh},
        {"a voice waited out in 10 ms pauses, vsync presents", kRefresh, times(25, 10 * kMs),
         10 * kMs + kRefresh},
        {"10 ms pauses, presents slowed to 30 ms by a busy machine", 30 * kMs, times(25, 10 * kMs),
         10 * kMs + 30 * kMs},
        {"10 ms pauses, cheap presents", 1 * kMs, times(25, 10 * kMs), 1 * kMs},
        {"a tone's 20 ms pause, then a long one",
         kRefresh,
         {20 * kMs, 250 * kMs},
         20 * kMs + kRefresh},
    };
    for (const Case& c : cases) {
        Window w(c.present_takes);
        w.draw();
        for (int64_t p : c.pauses) w.pause(p);
        if (w.shown_at < 0) {
            ADD_FAILURE() << c.what << ": never shown";
            continue;
        }
        EXPECT_LE(w.shown_at - w.drawn_at, c.shown_within) << c.what;
    }
}

TEST(PresentPacing, AShortPauseHoldsThePictureBackOnceAndKeepsItsLength) {
    Window w(kRefresh);
    // Picture after picture in one run, as the draw marks its numbers: each is held back by the
    // first short pause after it, and only by that one.
    for (int picture = 1; picture <= 3; ++picture) {
        SCOPED_TRACE(picture);
        w.draw();
        w.shown_at = -1;
        w.overrun = 0;
        w.pause(10 * kMs);
        EXPECT_EQ(w.shown_at, -1);
        EXPECT_EQ(w.overrun, 0);
        // Woken again within that pause (an event came): still held, the pause keeps its length.
        EXPECT_FALSE(w.pacing.may_present_in_pause(w.now - 5 * kMs, w.now, true));
        // The next pause lets it out.
        w.pause(10 * kMs);
        EXPECT_NE(w.shown_at, -1);
    }
}

TEST(PresentPacing, ASlowPresentIsForgottenAfterASecond) {
    PresentPacing p;
    p.presented(0, 40 * kMs);
    EXPECT_EQ(p.cost(999 * kMs), 40 * kMs);
    EXPECT_EQ(p.cost(1000 * kMs), 0);
    EXPECT_TRUE(p.may_present_in_pause(1000 * kMs, 1010 * kMs, true));
}

TEST(PresentPacing, PresentsKeepToTheRefreshGridAndStartItAnewAfterAQuietSpell) {
    PresentPacing p;
    p.set_frame_period(kRefresh);
    p.restart(0);
    EXPECT_TRUE(p.due(0));
    p.presented(0, 1 * kMs);
    EXPECT_FALSE(p.due(kRefresh - 1));
    p.presented(kRefresh + 3 * kMs, 1 * kMs);  // a little late: the grid holds
    EXPECT_EQ(p.next_frame_us(), 2 * kRefresh);
    p.presented(10 * kRefresh, 1 * kMs);  // after a quiet spell: from now
    EXPECT_EQ(p.next_frame_us(), 11 * kRefresh);
}

}  // namespace
