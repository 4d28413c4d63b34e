// SPDX-License-Identifier: MIT
#include "host/signals.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace host::signals {
namespace {

// Any thread may take the signal (the window's audio thread too); a lock-free atomic is safe in
// a handler and seen by the main thread.
std::atomic<uint32_t> count{0};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

void take(int) {
    count.fetch_add(1);
}

}  // namespace

void watch() {
    count = 0;
    // No SA_RESTART: a read that waits for a pipe or a terminal returns, so that the run can end.
    struct sigaction action {};
    action.sa_handler = take;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        // One the program was started with ignored stays so, as the convention goes: nohup
        // ignores SIGHUP, a shell SIGINT for what it runs in the background.
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

uint32_t caught() {
    return count.load();
}

}  // namespace host::signals
