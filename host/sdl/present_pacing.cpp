// SPDX-License-Identifier: MIT
// The window's presents: their refresh grid and what short pauses let through.
#include "host/sdl/present_pacing.h"

#include <algorithm>

namespace host::sdl {

bool PresentPacing::may_present_in_pause(int64_t now, int64_t deadline, bool pending) {
    if (deadline - now > cost(now) + kWakeSlackUs) return true;
    if (!pending) return false;
    // Held back by an earlier pause already (pauses end ever later): out now, even if this pause
    // ends a present's time late. Within the pause that held it, it stays held.
    if (held_in_ >= 0 && held_in_ != deadline) return true;
    held_in_ = deadline;
    return false;
}

void PresentPacing::presented(int64_t at, int64_t took) {
    recent_[next_++ % kRecent] = {at, took};
    held_in_ = -1;
    // Frames stay on a grid of refreshes while they come one after another, so that vsync does
    // not halve the rate; after a quiet spell the grid starts again from now.
    const int64_t base = at - next_frame_us_ < frame_period_us_ ? next_frame_us_ : at;
    next_frame_us_ = base + frame_period_us_;
}

int64_t PresentPacing::cost(int64_t now) const {
    int64_t longest = 0;
    for (const Present& p : recent_) {
        if (now - p.at < kMemoryUs) longest = std::max(longest, p.took);
    }
    return longest;
}

}  // namespace host::sdl
