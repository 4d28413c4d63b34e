// SPDX-License-Identifier: MIT
// A file read whole, and never more than a limit of it: a file from someone else (a recording,
// a voice file, a picture file) or a device in its place cannot fill the memory. A pipe, a
// terminal or standard input is read as a stream, to its end.
#pragma once

#include <cstddef>
#include <string>

namespace host::files {

// The most any program of the game reads of a file: far beyond every real one (a whole day's
// recording, a voice file of minutes, the pictures).
constexpr size_t kReadLimit = size_t{64} << 20;

struct ReadFailure {
    enum Kind { none, cannot_read, too_large };
    Kind kind = none;
    int code = 0;  // errno, for cannot_read
};

// Reads all of `path` into `bytes`; "-" is standard input when `dash_is_stdin`. More than
// `limit` bytes are refused once the limit is passed, without reading on. A signal does not end
// it: its handler does what the program wants then.
bool read_whole(const std::string& path, size_t limit, std::string& bytes, ReadFailure& failure,
                bool dash_is_stdin = false);

// What went wrong, for a message: "No such file or directory", "larger than 64 MiB".
std::string describe(const ReadFailure& failure, size_t limit);

}  // namespace host::files
