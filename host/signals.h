// SPDX-License-Identifier: MIT
// The signals that end a run as closing the window ends the game: SIGINT (Ctrl+C), SIGTERM,
// SIGHUP (the terminal went away) and SIGPIPE (whoever read a pipe the run writes to went away;
// the write itself then fails, and its writer says so). The handler only counts them; each back
// end ends the run at its next step, with its files finished. Internal to the host.
#pragma once

#include <cstdint>

namespace host::signals {

// Takes those four signals from now on, counting from 0, but for one that the program was
// started with ignored; configure() does it before anything can wait.
void watch();

// How many of them came since watch(): a back end that has acted on one sees a second come too
// (closing the window twice ends the game at once).
uint32_t caught();

}  // namespace host::signals
