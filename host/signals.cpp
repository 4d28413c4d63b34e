// SPDX-License-Identifier: MIT
#include "host/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <initializer_list>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace host::signals {

#ifdef __EMSCRIPTEN__

// Module['signals'] (node.pre.js): [0] how many came to Node's main thread, [1] 1 while the
// program reads what it is to play and 0 else; the main thread sets it to 2 when a signal came
// then (node_main.js). The page has none.
EM_JS(uint32_t, lumora_js_signals_caught, (), {
    const shared = Module['signals'];
    return shared ? Atomics.load(shared, 0) : 0;
});
EM_JS(void, lumora_js_reading_input, (int on), {
    const shared = Module['signals'];
    if (!shared) return;
    if (on) {
        Atomics.store(shared, 1, 1);
        return;
    }
    // The main thread took a signal while the program read: it ends the run itself.
    if (Atomics.compareExchange(shared, 1, 1, 0) == 2) Atomics.wait(shared, 1, 2);
});

namespace {
uint32_t before = 0;  // what the main thread had counted at watch()
}  // namespace

void watch() {
    before = lumora_js_signals_caught();
}

uint32_t caught() {
    return lumora_js_signals_caught() - before;
}

int wake_fd() {
    return -1;
}

EndAtOnce::EndAtOnce() {
    lumora_js_reading_input(1);
    if (caught() == 0) return;
    lumora_js_reading_input(0);
    ::_exit(0);
}

EndAtOnce::~EndAtOnce() {
    lumora_js_reading_input(0);
}

#else

namespace {

// Any thread may take the signal (the window's audio thread too); lock-free atomics are safe in
// a handler and seen by the main thread.
std::atomic<uint32_t> count{0};
std::atomic<bool> at_once{false};
static_assert(std::atomic<uint32_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

int wake_pipe[2] = {-1, -1};

void take(int) {
    count.fetch_add(1);
    // Nothing is written yet: nothing to finish.
    if (at_once.load()) ::_exit(0);
    // A full pipe has a wake-up waiting already.
    const int saved = errno;
    if (wake_pipe[1] >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(wake_pipe[1], "", 1);
    }
    errno = saved;
}

}  // namespace

void watch() {
    count = 0;
    if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        wake_pipe[0] = wake_pipe[1] = -1;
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

int wake_fd() {
    return wake_pipe[0];
}

EndAtOnce::EndAtOnce() {
    at_once = true;
    if (count.load() != 0) ::_exit(0);
}

EndAtOnce::~EndAtOnce() {
    at_once = false;
}

#endif

}  // namespace host::signals
