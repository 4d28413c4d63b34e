// The clock: pauses, the seconds of the system clock and the DOS time of day.
#include <ctime>
#include <time.h>

#include "host/backend.h"
#include "host/host.h"

namespace host {
namespace {

// The clock starts where the options say: two runs of a script, or two pages opened with the
// same ?clock=, draw the same numbers.
bool clock_set() {
    return options().headless || options().clock_given;
}

}  // namespace

void delay(unsigned ms) {
    Backend& b = backend();
    b.wait_until(b.now_us() + static_cast<int64_t>(ms) * 1000);
}

long time_seconds() {
    if (clock_set())
        return options().clock + static_cast<long>(backend().now_us() / 1000000);
    return static_cast<long>(std::time(nullptr));
}

TimeOfDay time_of_day() {
    if (clock_set()) {
        // --clock plus virtual time, read as UTC so that a run gives the same answers anywhere.
        int64_t us = backend().now_us();
        int64_t seconds = options().clock + us / 1000000;
        int64_t of_day = ((seconds % 86400) + 86400) % 86400;
        return {static_cast<int>(of_day / 3600), static_cast<int>(of_day / 60 % 60),
                static_cast<int>(of_day % 60), static_cast<int>(us / 10000 % 100)};
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
}

}  // namespace host
