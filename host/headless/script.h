// The headless runner's input script: one event a line, "T VERB ARGS", T in virtual ms, '#'
// starting a comment. The whole script is read and checked before the program runs. Internal to
// the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Parses a whole script. Returns false and fills `error` at the first bad line.
bool parse(const std::string& text, std::vector<Event>& events, Error& error);

// Reads and parses the script file `path`. Returns false with one whole line for the user in
// `message` ("lumora: FILE:LINE: what is wrong; what to do") when it cannot.
bool load(const std::string& path, std::vector<Event>& events, std::string& message);

}  // namespace host::script
