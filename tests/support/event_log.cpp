/*
 * Turns the runner's event log into records by cutting each line at its first space.
 */
#include "tests/support/event_log.h"

#include <cstdlib>

#include "tests/support/files.h"

namespace test_support {

std::vector<LogLine> read_log(const std::string& path) {
    std::vector<LogLine> log;
    for (const std::string& line : read_lines(path)) {
        size_t space = line.find(' ');
        // Without a space, npos makes the whole line the number and leaves the text empty.
        log.push_back({std::atol(line.substr(0, space).c_str()),
                       space == std::string::npos ? "" : line.substr(space + 1)});
    }
    return log;
}

}  // namespace test_support
