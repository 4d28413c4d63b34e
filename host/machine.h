// SPDX-License-Identifier: MIT
// What the machine's own parts share between themselves: set-up of the video state and the way a
// run ends. Internal to the host.
#pragma once

#include <cstdint>
#include <string>

#include "host/watcher.h"

namespace host {

// Video memory all 0, the default palette; the next present shows it.
void reset_video();

// Ends the process with `status`: writes "exit STATUS" to the event log when `log_exit`, closes
// the log and the audio capture, flushes the standard streams and leaves without running static
// destructors. The headless runner's end (status 90, logged as "end") passes false.
[[noreturn]] void end_run(int status, bool log_exit);

// The exit status of a run that would have ended well (0, or 90 headless) but could not write
// one of its files: the log, the audio capture, the recording, a shot or a dump.
constexpr int kStatusOutputFailed = 7;
// One of those files could not be written, which its writer has said on the error stream.
void output_failed();

// A start-up failure (bad script, unwritable log, data directory that cannot be entered): the
// one line `message` on the error stream, then the run ends with status 2.
[[noreturn]] void fail_start(const std::string& message);

// An input query (kbhit, the mouse's press and release counts) found nothing to report. The back
// end idles (the SDL loop sleeps until an event or the next frame, the headless clock moves on to
// the next scripted event) only when the program has been quiet since its previous input query
// (it has not drawn, waited or taken input) and holds no input it is still asking for: a press
// that came during a pause waits for the loop to reach the query that takes it. Otherwise the
// query reports nothing at once, so that the program acts on what it has before time moves on,
// as it would on the real machine.
void idle_if_quiet();
// The program waits for input with nothing pending: the back end idles, unless input that was
// held for this moment is handed over instead (see timeline.h).
void idle_for_input();
// Input was handed to the program: a key, or a non-zero press or release count.
void input_taken();

// The program asked for one kind of input (keys, or one button's presses or releases); the mark
// returned goes to still_asked() later.
uint64_t input_asked();
// True while the kind of input last asked for at `mark` is one the program still polls: it asked
// within its last few input queries. Input held of a kind it no longer asks for (the releases a
// program never reads) does not keep it from idling.
bool still_asked(uint64_t mark);

// True once the program has begun to end (std::exit or a terminate): a back end then lets no
// more time pass by yielding, the program's last destructors running.
bool exiting();

// The watcher beside the game (watcher.h), called by the machine's services.
namespace watcher {
void reset();
void step(Service service, unsigned pause_ms = 0);
void press_read(int x, int y);
bool key(bool extended, int code, int64_t ms);
}  // namespace watcher

// The directory the program was started in, with a trailing '/'; paths the user gave relative to
// it keep meaning the same file after the machine enters the data directory.
const std::string& start_directory();

}  // namespace host
