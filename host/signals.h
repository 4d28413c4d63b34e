// SPDX-License-Identifier: MIT
// The signals that end a run as closing the window ends the game: SIGINT (Ctrl+C), SIGTERM,
// SIGHUP (the terminal went away) and SIGPIPE (whoever read a pipe the run writes to went away;
// the write itself then fails, and its writer says so). The handler only counts them; each back
// end ends the run at its next step, with its files finished. Internal to the host.
//
// Under Node the runner's main thread (node_main.js) takes them and counts them in memory shared
// with the thread the program runs on.
#pragma once

#include <cstdint>

namespace host::signals {

// Takes those four signals from now on, counting from 0, but for one that the program was
// started with ignored; configure() does it before anything can wait or be written.
void watch();

// How many of them came since watch(): a back end that has acted on one sees a second come too
// (closing the window twice ends the game at once).
uint32_t caught();

// A descriptor that turns readable when one of them comes, a byte each (-1 under Node): a back
// end asleep in a library's own wait has a thread watch it and wake that wait.
int wake_fd();

// While one lives, the run reads what it is to play (a script or a recording, maybe from a pipe
// or a terminal that never sends it) and has written nothing yet: a signal, or one that came
// before, ends it there and then with status 0, as it would have ended at the start.
class EndAtOnce {
public:
    EndAtOnce();
    ~EndAtOnce();
    EndAtOnce(const EndAtOnce&) = delete;
    EndAtOnce& operator=(const EndAtOnce&) = delete;
};

}  // namespace host::signals
