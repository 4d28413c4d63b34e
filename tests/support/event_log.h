// The headless runner's event log as a test reads it: one line an event, "T KIND ARGS".
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct LogLine {
    long ms;
    std::string what;  // e.g. "tone 500", "tone off", "voice start 2205 11025", "end"
};

// The log file's lines; none when it cannot be read.
std::vector<LogLine> read_log(const std::string& path);

}  // namespace test_support
