// SPDX-License-Identifier: MIT
// Runs the real program as a person or a script would: its own process, a chosen environment,
// a time limit, and everything it said and how it ended.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct Ended {
    int status = -1;         // exit status, when it exited
    int signal = 0;          // the signal that killed it, 0 when it exited
    bool timed_out = false;  // still running at the limit (then killed)
    long peak_kib = 0;       // the most memory it held resident, in KiB
    std::string out, err;
    std::string describe() const;  // "status 4", "killed by signal 11", "timed out"
};

// Runs `args` (args[0] the program) with `env` added to the environment (NAME=VALUE; "NAME="
// with nothing after it removes NAME), for at most `limit_s` seconds.
Ended run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
          int limit_s = 30);

}  // namespace test_support
