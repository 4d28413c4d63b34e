// SPDX-License-Identifier: MIT
// The machine's input script: one event a line, "T VERB ARGS", T in virtual ms, '#' starting a
// comment. The headless runner plays one (--script); a recording is one that the machine writes
// as the player plays and replays on any back end. The whole script is read and checked before
// the program runs. Internal to the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/read_file.h"

namespace host::script {

enum class Verb { key, key_extended, move, down, up, click, shift, shot, dump, wait, close };

struct Event {
    int64_t ms;  // when it happens, in virtual milliseconds
    int line;    // where it stands in the script
    Verb verb;
    int x = 0, y = 0;
    int value = 0;     // key: the code; key_extended: the scan code; mouse: the button; shift: 0|1
    std::string path;  // shot, dump: the file, as written in the script
};

struct Error {
    int line;
    std::string message;  // what is wrong; what to do
};

// The latest time a line may give, about 3 years: far beyond any run, and small enough that
// every later computation holds it (microseconds times the audio rate, frames times a million).
constexpr int64_t kLatestMs = 100'000'000'000;
// The largest script or recording read; a larger one (or an endless stream) is refused.
constexpr size_t kMaxBytes = files::kReadLimit;

// Parses a whole script. Returns false and fills `error` at the first bad line.
bool parse(const std::string& text, std::vector<Event>& events, Error& error);

// Reads the whole text of the script or recording `path` (`what` names it, `advice` says what to
// give instead), at most kMaxBytes; a pipe is read as a stream, and "-" is standard input when
// `dash_is_stdin`. Returns false with one whole line for the user in `message` when it cannot.
// Ctrl+C or SIGTERM while it waits for a pipe ends the run with status 0, as they end a game.
bool read_text(const std::string& path, const char* what, const char* advice, bool dash_is_stdin,
               std::string& text, std::string& message);

// Reads and parses the script file `path` ("-": standard input). Returns false with one whole
// line for the user in `message` ("lumora: FILE:LINE: what is wrong; what to do") when it cannot.
bool load(const std::string& path, std::vector<Event>& events, std::string& message);

}  // namespace host::script
