// SPDX-License-Identifier: MIT
// The clock: pauses, the seconds of the system clock and the DOS time of day, all on the
// program's clock (timeline.h), which starts where the system clock stood at the start.
#include "host/backend.h"
#include "host/host.h"
#include "host/machine.h"
#include "host/timeline.h"

namespace host {
namespace {

// Milliseconds since 1970 on the program's clock.
int64_t epoch_ms() {
    return timeline::origin_ms() + timeline::now_us() / 1000;
}

int64_t floor_div(int64_t a, int64_t b) {
    return a / b - (a % b < 0 ? 1 : 0);
}

}  // namespace

void delay(unsigned ms) {
    watcher::step(Service::pause, ms);
    backend().wait_until(timeline::wait_begins(static_cast<int64_t>(ms) * 1000));
    timeline::wait_ends();
}

long time_seconds() {
    return static_cast<long>(floor_div(epoch_ms(), 1000));
}

TimeOfDay time_of_day() {
    // Headless the zone is UTC, so that a run gives the same answers anywhere; a replay takes
    // the recorded one.
    const int64_t ms = epoch_ms();
    const int64_t of_day = ((floor_div(ms, 1000) + timeline::zone_s()) % 86400 + 86400) % 86400;
    return {static_cast<int>(of_day / 3600), static_cast<int>(of_day / 60 % 60),
            static_cast<int>(of_day % 60), static_cast<int>(floor_div(ms, 10) % 100)};
}

}  // namespace host
