// SPDX-License-Identifier: MIT
// Reading and checking an input script: the headless runner's, or a recording's.
#include "host/script.h"

#include <strings.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "cli/quote.h"
#include "cli/whole_number.h"
#include "formats/read_file.h"
#include "host/host.h"
#include "host/machine.h"
#include "host/signals.h"

namespace host::script {
namespace {

// Turns script text into input events one line at a time, so that only the text is held.
// Events::pop draws trimmed lines from Lines, cuts comments, splits the rest with Words, checks
// the time and leaves the verb and its values to a LineParser. The first bad line sets an error
// that stops all later pops. parse walks a copy to the end to check a script before handing out
// its first event, and load joins that check to reading the file.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Checks one line's verb and values, writing into the caller's event and message as it goes. On
// false the event may be half filled, and pop drops it. The line must have at least two words,
// since words[1] is the verb.
struct LineParser {
    const Words& words;
    Event& event;
    std::string& message;

    bool fail(const std::string& m) {
        message = m;
        return false;
    }

    // `form` is how the line is written, e.g. "T move X Y".
    bool arguments(size_t least, size_t most, const char* form) {
        // Without the two-word guarantee this unsigned subtraction would wrap. Words past the kept
        // ones still count: 'T move 1 2 3' has five words, so n is 3 and the line has too many
        // values.
        size_t n = words.size() - 2;
        if (n >= least && n <= most) return true;
        std::string count = n < least ? "too few" : "too many";
        return fail(count + " values for '" + cli::quote(words[1]) + "'; write it as '" + form +
                    "'");
    }

    // `limit` is a size, so the largest value accepted is limit - 1. `out` is written only after
    // the check passes, which also keeps the cast to int within range.
    bool coordinate(std::string_view word, const char* axis, int limit, int& out) {
        int64_t v;
        if (!cli::whole_number(word, v, limit - 1))
            return fail(std::string(axis) + " '" + cli::quote(word) +
                        "' is not on the screen; give " + axis + " from 0 to " +
                        std::to_string(limit - 1));
        out = static_cast<int>(v);
        return true;
    }

    bool position() {
        return coordinate(words[2], "x", kScreenWidth, event.x) &&
               coordinate(words[3], "y", kScreenHeight, event.y);
    }

    // Relies on arguments(2, 3) having passed. A line of four words, such as 'T click 10 20',
    // names no button and gets 0, the left one.
    bool button() {
        event.value = 0;
        if (words.size() < 5) return true;
        int64_t v;
        if (!cli::whole_number(words[4], v, 2))
            return fail("button '" + cli::quote(words[4]) +
                        "' is not a mouse button; give 0 (left), 1 (right) or 2 (centre)");
        event.value = static_cast<int>(v);
        return true;
    }

    bool key() {
        // The odd quotes inside the form pair up with those that arguments() puts around it, so
        // the user sees two quoted forms.
        if (!arguments(1, 1, "T key N' or 'T key 0:N")) return false;
        const std::string_view w = words[2];
        int64_t v;
        // '0:59' gives value 59 and turns the verb parse() had set into key_extended. A bare '0:'
        // is too short for this branch and is judged as a plain key code.
        if (w.size() > 2 && w[0] == '0' && w[1] == ':') {
            if (!cli::whole_number(w.substr(2), v, 255) || v < 1)
                return fail("scan code '" + cli::quote(w.substr(2)) +
                            "' is out of range; give an extended key as 0:N with N from 1 to 255");
            event.verb = Verb::key_extended;
        } else if (!cli::whole_number(w, v, 255) || v < 1) {
            return fail("key code '" + cli::quote(w) +
                        "' is out of range; give N from 1 to 255, or 0:N for an extended key");
        }
        event.value = static_cast<int>(v);
        return true;
    }

    // Takes the raw rest of the line instead of the split words, so blanks inside a file name
    // survive. An empty `suffix` accepts any ending.
    bool file(std::string_view rest, const char* what, const char* suffix) {
        const std::string verb(words[1]);
        if (rest.empty())
            return fail("'" + verb + "' needs " + what + "; write it as 'T " + verb + " " + what +
                        "'");
        std::string s = suffix;
        // The length test comes first because the pointer arithmetic after it needs a name longer
        // than the suffix. It also refuses a bare '.png', while 'A.PNG' passes, as case is
        // ignored.
        if (!s.empty() &&
            (rest.size() <= s.size() ||
             strncasecmp(rest.data() + rest.size() - s.size(), s.c_str(), s.size()) != 0))
            return fail("'" + cli::quote(rest) + "' is not a " + s +
                        " file name; name the shot FILE" + s);
        if (rest.find('\0') != std::string_view::npos)
            return fail("the file name '" + cli::quote(rest) +
                        "' holds a NUL byte, which no file name can; name the file without it");
        event.path = rest;
        return true;
    }

    // `rest` is the text after the verb, for the verbs that take a file name (it may hold spaces).
    bool parse(std::string_view rest) {
        const std::string_view verb = words[1];
        if (verb == "key") {
            event.verb = Verb::key;
            return key();
        }
        if (verb == "move") {
            event.verb = Verb::move;
            return arguments(2, 2, "T move X Y") && position();
        }
        if (verb == "down" || verb == "up" || verb == "click") {
            event.verb = verb == "down" ? Verb::down : verb == "up" ? Verb::up : Verb::click;
            std::string form = "T " + std::string(verb) + " X Y [B]";
            // The order matters: arguments() proves that words[2] and words[3] exist before
            // position() reads them, and button() checks for words[4] itself.
            return arguments(2, 3, form.c_str()) && position() && button();
        }
        if (verb == "shift") {
            event.verb = Verb::shift;
            if (!arguments(1, 1, "T shift 0|1")) return false;
            if (words[2] != "0" && words[2] != "1")
                return fail("shift '" + cli::quote(words[2]) +
                            "' is neither 0 nor 1; give 1 to hold Shift, 0 to let it go");
            event.value = words[2] == "1";
            return true;
        }
        if (verb == "shot") {
            event.verb = Verb::shot;
            return file(rest, "FILE.png", ".png");
        }
        if (verb == "dump") {
            event.verb = Verb::dump;
            return file(rest, "FILE", "");
        }
        if (verb == "wait") {
            event.verb = Verb::wait;
            return arguments(0, 0, "T wait");
        }
        if (verb == "close") {
            event.verb = Verb::close;
            return arguments(0, 0, "T close");
        }
        return fail("unknown verb '" + cli::quote(verb) +
                    "'; use key, move, down, up, click, shift, shot, dump, wait or close");
    }
};

}  // namespace

// The result is a view into the same storage as `s`, which pop() relies on for its offsets. A
// string of blanks gives an empty view.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && is_space(s[b])) ++b;
    while (e > b && is_space(s[e - 1])) --e;
    return s.substr(b, e - b);
}

Words::Words(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_space(s[i])) ++i;
        size_t b = i;
        while (i < s.size() && !is_space(s[i])) ++i;
        // No word was found, which happens when blanks run to the end of the text; the loop then
        // ends without counting an empty word.
        if (i == b) continue;
        // Later words are counted but not kept, so an overlong line is still reported as having
        // too many values. Indexing must stay below kKept.
        if (count < kKept) kept[count] = s.substr(b, i - b);
        ++count;
    }
}

bool Lines::next(std::string_view& line) {
    if (at >= text.size()) return false;
    // With no newline left, find() gives npos and min() turns it into the end of the text, so an
    // unterminated last line is still read.
    const size_t end = std::min(text.find('\n', at), text.size());
    line = trim(text.substr(at, end - at));
    // This may step one past the end, which the test at the top allows for. A final newline adds
    // no empty line: after 'a\n' the position is 2, equal to the size.
    at = end + 1;
    ++number;
    return true;
}

// The lines are views into the shared string, so copies of Events stay valid as long as one of
// them lives. text_ must be declared before lines_, which is initialised from it.
Events::Events(std::string text)
    : text_(std::make_shared<const std::string>(std::move(text))), lines_{*text_} {
    pop();
}

void Events::pop() {
    // Cleared first, so every early return leaves the queue empty. front_ may then still hold the
    // old event; callers must ask empty() before front().
    has_front_ = false;
    if (!text_) return;
    std::string_view content;
    // Line numbers start at 1, so 0 can mean no error. Once an error is set, further pops read
    // nothing.
    while (error_.line == 0 && lines_.next(content)) {
        const int line = lines_.number;
        // A '#' starts a comment wherever it stands, even in a file name: '100 shot a#b.png'
        // becomes '100 shot a' and fails the suffix check. The second trim drops blanks left
        // before the '#'.
        content = trim(content.substr(0, content.find('#')));
        if (content.empty()) continue;
        const Words words(content);
        int64_t ms;
        if (!cli::whole_number(words[0], ms, kLatestMs)) {
            error_ = {line, "'" + cli::quote(words[0]) +
                                "' is not a time; begin the line with the time in milliseconds, "
                                "from 0 to " +
                                std::to_string(kLatestMs) + ", e.g. '100 key 13'"};
            return;
        }
        // Equal times are allowed, so several events can share a millisecond and keep their order
        // in the text.
        if (ms < last_ms_) {
            error_ = {line, "the time goes back from " + std::to_string(last_ms_) + " to " +
                                std::to_string(ms) + "; keep the lines in time order"};
            return;
        }
        if (words.size() < 2) {
            error_ = {line, "the time " + cli::quote(words[0]) +
                                " has no event; add a verb (key, move, down, up, click, shift, "
                                "shot, dump, wait, close)"};
            return;
        }
        // words[1] points into content, so the pointer difference is its offset. In '100 shot my
        // pic.png' the verb starts at 4 and ends at 8, leaving 'my pic.png' after trimming.
        const size_t verb_end = size_t(words[1].data() - content.data()) + words[1].size();
        Event event;
        event.ms = ms;
        event.line = line;
        std::string message;
        LineParser parser{words, event, message};
        if (!parser.parse(trim(content.substr(verb_end)))) {
            error_ = {line, message};
            return;
        }
        front_ = std::move(event);
        has_front_ = true;
        last_ms_ = ms;
        return;
    }
}

bool parse(std::string text, Events& events, Error& error) {
    events = Events(std::move(text));
    // The copy has its own position but shares the text, so walking it to the end leaves `events`
    // at the first event. When a later line is bad, `events` still holds the good ones before it.
    Events all = events;
    while (!all.empty()) all.pop();
    error = all.error();
    return error.line == 0;
}

bool read_text(const std::string& path, const char* what, const char* advice, bool dash_is_stdin,
               std::string& text, std::string& message) {
    files::ReadFailure failure;
    {
        // A signal while it waits for a pipe or a terminal ends the run at once.
        signals::EndAtOnce waiting;
        if (files::read_whole(path, kMaxBytes, text, failure, dash_is_stdin)) return true;
    }
    const std::string name = cli::quote_path(path);
    // The two failures need different sentences: describe() completes 'is ...' for a file that is
    // too large, and follows a colon as the reason otherwise.
    if (failure.kind == files::ReadFailure::too_large)
        message = "lumora: the " + std::string(what) + " '" + name + "' is " +
                  files::describe(failure, kMaxBytes) + "; " + advice;
    else
        message = "lumora: cannot read the " + std::string(what) + " '" + name +
                  "': " + files::describe(failure, kMaxBytes) + "; " + advice;
    return false;
}

bool load(const std::string& path, Events& events, std::string& message) {
    std::string text;
    if (!read_text(path, "script", "give --script a readable file of input events", true, text,
                   message))
        return false;
    Error error;
    // On failure `events` has already been replaced, so a caller must go by the result and not
    // expect its earlier contents.
    if (!parse(std::move(text), events, error)) {
        message = "lumora: " + cli::quote_path(path) + ":" + std::to_string(error.line) + ": " +
                  error.message;
        return false;
    }
    return true;
}

}  // namespace host::script
