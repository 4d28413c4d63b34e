// SPDX-License-Identifier: MIT
// The headless runner's event log (--log FILE): one line an event, "T KIND ARGS", T in virtual
// milliseconds. Internal to the host. Without --log every call does nothing.
#pragma once

#include <cstdint>
#include <string>

namespace host::event_log {

// Creates the log at `path`, or on standard output for "-". Returns false, after one line on
// the error stream, when it cannot be created.
bool open(const std::string& path);
// Writes "T text" with T = us / 1000.
void write(int64_t us, const std::string& text);
void close();

}  // namespace host::event_log
