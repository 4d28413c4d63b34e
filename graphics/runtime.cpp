// SPDX-License-Identifier: MIT
// The run-time library's clock, random numbers and abort.
#include "graphics/runtime.h"

#include <cstdint>
#include <cstdio>

#include "host/host.h"

namespace dos {
namespace {

// The generator's state; a program that never calls srand gets the sequence of srand(1).
uint32_t state = 1;

}  // namespace

long time(long* timer) {
    long now = host::time_seconds();
    if (timer != nullptr) *timer = now;
    return now;
}

void srand(unsigned seed) {
    state = seed;
}

int rand() {
    state = state * 22695477u + 1u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

void abort() {
    std::fputs("Abnormal program termination\n", stderr);
    host::terminate(3);
}

}  // namespace dos
