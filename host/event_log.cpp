// SPDX-License-Identifier: MIT
// The headless runner's event log: "T KIND ARGS" a line, T in virtual milliseconds.
#include "host/event_log.h"

#include <string>

#include "host/line_file.h"

namespace host::event_log {
namespace {

LineFile& log() {
    static LineFile& l = *new LineFile("log", "--log");
    return l;
}

}  // namespace

bool open(const std::string& path) {
    // "-" is standard output, as the convention goes.
    return path == "-" ? log().create_on_standard_output() : log().create(path);
}

void write(int64_t us, const std::string& text) {
    if (!log().is_open()) return;
    log().write(std::to_string(us / 1000) + " " + text);
}

void close() {
    log().close();
}

}  // namespace host::event_log
