// SPDX-License-Identifier: MIT
// The machine's input script: one event a line, "T VERB ARGS", T in virtual ms, '#' starting a
// comment. The headless runner plays one (--script); a recording is one that the machine writes
// as the player plays and replays on any back end. The whole script is read and checked before
// the program runs; then its events are taken from its text one at a time, so that a script or
// recording of the largest size read is held as its text alone, never as a list of events.
// Internal to the host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/read_file.h"

namespace host::script {

// ---- Reading the text: a script's lines and a recording's own lines alike --------------------

// `s` without the blanks (space, tab, CR, VT, FF) at its ends.
std::string_view trim(std::string_view s);

// The words of a line, split at blanks: the first few, which are all a line may use, and how
// many there are.
struct Words {
    static constexpr size_t kKept = 7;
    std::string_view kept[kKept];
    size_t count = 0;

    explicit Words(std::string_view s);
    size_t size() const { return count; }
    std::string_view operator[](size_t i) const { return kept[i]; }
};

// The lines of a text, trimmed, one at a time.
struct Lines {
    std::string_view text;
    size_t at = 0;   // where the next line starts
    int number = 0;  // of the line given last

    // The next line; false at the text's end.
    bool next(std::string_view& line);
};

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

// The events of a script's text, in order, read as they are taken. Copies share the text.
class Events {
public:
    Events() = default;  // none
    explicit Events(std::string text);

    bool empty() const { return !has_front_; }
    const Event& front() const { return front_; }
    // Moves on to the next event: empty() at the text's end or at a bad line (error() says).
    void pop();
    // The bad line the events stopped at; line 0 when there was none.
    const Error& error() const { return error_; }

private:
    std::shared_ptr<const std::string> text_;
    Lines lines_;
    int64_t last_ms_ = 0;
    Event front_{};
    bool has_front_ = false;
    Error error_{0, ""};
};

// Parses a whole script; `events` then gives its events from the first. Returns false and fills
// `error` at the first bad line.
bool parse(std::string text, Events& events, Error& error);

// Reads the whole text of the script or recording `path` (`what` names it, `advice` says what to
// give instead), at most kMaxBytes; a pipe is read as a stream, and "-" is standard input when
// `dash_is_stdin`. Returns false with one whole line for the user in `message` when it cannot.
// Ctrl+C or SIGTERM while it waits for a pipe ends the run with status 0, as they end a game.
bool read_text(const std::string& path, const char* what, const char* advice, bool dash_is_stdin,
               std::string& text, std::string& message);

// Reads and parses the script file `path` ("-": standard input). Returns false with one whole
// line for the user in `message` ("lumora: FILE:LINE: what is wrong; what to do") when it cannot.
bool load(const std::string& path, Events& events, std::string& message);

}  // namespace host::script
