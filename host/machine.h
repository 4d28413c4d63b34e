// What the machine's own parts share between themselves: set-up of the video state and the way a
// run ends. Internal to the host.
#pragma once

#include <string>

namespace host {

// Video memory all 0, the default palette; the next present shows it.
void reset_video();

// Ends the process with `status`: writes "exit STATUS" to the event log when `log_exit`, closes
// the log and the audio capture, flushes the standard streams and leaves without running static
// destructors. The headless runner's end (status 90, logged as "end") passes false.
[[noreturn]] void end_run(int status, bool log_exit);

// A start-up failure (bad script, unwritable log, data directory that cannot be entered): the
// one line `message` on the error stream, then the run ends with status 2.
[[noreturn]] void fail_start(const std::string& message);

// The directory the program was started in, with a trailing '/'; paths the user gave relative to
// it keep meaning the same file after the machine enters the data directory.
const std::string& start_directory();

}  // namespace host
