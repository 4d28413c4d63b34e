// SPDX-License-Identifier: MIT
// When the window presents a new picture: on a grid of display refreshes while frames come one
// after another, and in a pause the program asked for only when the present ends before the
// pause does (a present can take a whole refresh when the driver waits for vsync) - but a
// picture held back by one pause goes out in the next, so that what the program drew reaches
// the window within one short pause however the program cuts up its waits (the game waits out
// a voice in 10 ms pauses). Internal to the SDL back end; on the back end's clock, which the
// caller reads, so that a test can drive it on a clock of its own.
#pragma once

#include <cstdint>

namespace host::sdl {

// How late a thread may wake from a timed wait on a busy desktop; a pause waits for events only
// until this long before its deadline and sleeps out the rest.
constexpr int64_t kWakeSlackUs = 1500;

class PresentPacing {
public:
    void set_frame_period(int64_t us) { frame_period_us_ = us; }
    // A new grid from `now`: the next present may come at once.
    void restart(int64_t now) { next_frame_us_ = now; }

    // When the next present may come at the soonest, on the refresh grid.
    int64_t next_frame_us() const { return next_frame_us_; }
    bool due(int64_t now) const { return now >= next_frame_us_; }

    // In a pause that ends at `deadline`, at `now`, with a new picture waiting (`pending`): may
    // it be presented? A short pause holds a picture back once; the next pause shows it.
    bool may_present_in_pause(int64_t now, int64_t deadline, bool pending);

    // A present began at `at` and took `took` microseconds.
    void presented(int64_t at, int64_t took);

    // What a present costs now: the longest of the last second's.
    int64_t cost(int64_t now) const;

private:
    // How long what a present took counts towards what the next one may take: older ones are
    // forgotten, so that one slow present on a busy moment does not hold back pictures for long.
    static constexpr int64_t kMemoryUs = 1000000;
    static constexpr int kRecent = 8;
    struct Present {
        int64_t at = -kMemoryUs, took = 0;
    };
    Present recent_[kRecent];
    unsigned next_ = 0;
    int64_t frame_period_us_ = 1000000 / 60;
    int64_t next_frame_us_ = 0;
    int64_t held_in_ = -1;  // the deadline of the pause that held the waiting picture back
};

}  // namespace host::sdl
