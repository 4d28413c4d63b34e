// SPDX-License-Identifier: MIT
// Recordings: writing one as the player plays, reading one back and checking the replay.
#include "host/recording.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/quote.h"
#include "cli/whole_number.h"
#include "host/frame.h"
#include "host/host.h"
#include "host/line_file.h"

namespace host::recording {
namespace {

// The version number follows the trailing space directly. read() counts on that: it matches this
// text at the start of the first line and parses whatever comes after sizeof kHead - 1 characters,
// the length without the terminating zero.
const char kHead[] = "# lumora recording ";

// The contents of the end line: read() fills it through end_line(), and check_close() and finish()
// compare the run with it.
struct End {
    int64_t ms = 0;
    int status = 0;
    uint64_t screen = 0;
};

// The sounds the program made so far: how many, and a digest of them in order with their times.
struct Sounds {
    int64_t count = 0;
    uint64_t digest = 0xcbf29ce484222325u;
    bool operator==(const Sounds&) const = default;
};

// What a recording's lines say of the moment their input came (the screen, the sounds made
// before it), for the lines that say it, in line order.
template <typename T>
struct LineCheck {
    int line;
    T value;
};
template <typename T>
using LineChecks = std::vector<LineCheck<T>>;

// The check of `line`, or null when it has none.
template <typename T>
const T* check_of(const LineChecks<T>& checks, int line) {
    auto it = std::lower_bound(checks.begin(), checks.end(), line,
                               [](const LineCheck<T>& c, int l) { return c.line < l; });
    return it != checks.end() && it->line == line ? &it->value : nullptr;
}

struct Recorder {
    LineFile file{"recording", "--record"};
    bool shift = false;  // the Shift state the recording gave last
    Sounds sounds;
    int64_t sounds_written = 0;  // the count the recording gave last

    // Replaying.
    bool replaying = false;
    std::string path;
    Recording recording;
    LineChecks<uint64_t> checks;      // the screen when the input came
    LineChecks<Sounds> sound_checks;  // the sounds made before it
    End end;
    bool end_sounds_given = false;
    Sounds end_sounds;
    bool diverged = false;
    bool over = false;  // the end has been compared
};

Recorder& recorder() {
    // The object is allocated once and never deleted, so no destructor runs at exit and the
    // reference stays valid for the whole run.
    static Recorder& r = *new Recorder;
    return r;
}

// Only the first difference is printed, since later ones usually follow from it. The flag stays
// set until load_text() or reset() clears it, and finish() turns it into kDiverged.
void diverged(Recorder& r, const std::string& how) {
    if (r.diverged) return;
    r.diverged = true;
    std::fprintf(stderr,
                 "lumora: the replay went differently from the recording '%s' %s; replay it with "
                 "the version and the data files it was made with\n",
                 cli::quote_path(r.path).c_str(), how.c_str());
}

bool hex64(std::string_view word, uint64_t& value) {
    if (word.size() != 16) return false;
    value = 0;
    for (char c : word) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return false;
        value = value << 4 | uint64_t(d);
    }
    return true;
}

// "# clock SECONDS.MMM zone SECONDS"
bool clock_line(std::string_view line, Recording& r) {
    const script::Words w(line);
    if (w.size() != 5 || w[0] != "#" || w[1] != "clock" || w[3] != "zone") return false;
    size_t dot = w[2].find('.');
    int64_t seconds, millis, zone;
    if (dot == std::string_view::npos || w[2].size() - dot != 4) return false;
    if (!cli::whole_number(w[2].substr(0, dot), seconds) ||
        !cli::whole_number(w[2].substr(dot + 1), millis))
        return false;
    const std::string_view z = w[4];
    bool negative = !z.empty() && (z[0] == '-' || z[0] == '+');
    if (!cli::whole_number(negative ? z.substr(1) : z, zone, 86400)) return false;
    r.origin_ms = seconds * 1000 + millis;
    r.zone_s = int(z[0] == '-' ? -zone : zone);
    return true;
}

// "# end T status S screen H"
bool end_line(std::string_view line, End& end) {
    const script::Words w(line);
    int64_t ms, status;
    if (w.size() != 7 || w[0] != "#" || w[1] != "end" || w[3] != "status" || w[5] != "screen")
        return false;
    if (!cli::whole_number(w[2], ms) || !cli::whole_number(w[4], status, 255) ||
        !hex64(w[6], end.screen))
        return false;
    end.ms = ms;
    end.status = int(status);
    return true;
}

// A screen check as the recording writes it: 16 hexadecimal digits.
std::string hex_text(uint64_t value) {
    // Sixteen digits and the terminating zero. Leading zeros are kept because hex64() refuses a
    // shorter word.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// "# sounds N DIGEST": the sounds made before the line that follows.
std::string sounds_line(const Sounds& s) {
    return "# sounds " + std::to_string(s.count) + " " + hex_text(s.digest);
}

bool parse_sounds_line(std::string_view line, Sounds& s) {
    const script::Words w(line);
    return w.size() == 4 && w[0] == "#" && w[1] == "sounds" && cli::whole_number(w[2], s.count) &&
           hex64(w[3], s.digest);
}

void write_line(Recorder& r, int64_t ms, const std::string& text, bool with_check) {
    if (!r.file.is_open()) return;
    if (with_check && r.sounds.count != r.sounds_written) {
        r.file.write(sounds_line(r.sounds));
        r.sounds_written = r.sounds.count;
    }
    std::string line = std::to_string(ms) + " " + text;
    if (with_check) line += " # screen " + hex_text(screen_check());
    r.file.write(line);
}

std::string position(const script::Event& e) {
    std::string s = std::to_string(e.x) + " " + std::to_string(e.y);
    // A zero value is left out: x 30, y 30 gives "30 30" with value 0 and "30 30 1" with value 1.
    if (e.value != 0) s += " " + std::to_string(e.value);
    return s;
}

// What --record writes and a replay runs: input, close, and shots by a bare file name, taken
// where the replay runs, at most kMostShots of them. A recording from someone else may hold
// anything a script may; the rest (a dump, a wait, a click, a shot into a folder, one shot too
// many) is refused before the game starts. Returns the first line that goes beyond, or 0, with
// `what` it holds there and `why` that is refused.
int beyond_recording(script::Events events, std::string& what, std::string& why) {
    why =
        ", which lumora --record never writes; a replay runs only what it writes, so ask "
        "whoever made the file for the recording itself";
    int shots = 0;
    for (; !events.empty(); events.pop()) {
        const script::Event& e = events.front();
        switch (e.verb) {
        case script::Verb::dump:
            what = "a dump of the screen to '" + cli::quote(e.path) + "'";
            return e.line;
        case script::Verb::wait:
        case script::Verb::click:
            what = e.verb == script::Verb::wait ? "a 'wait'" : "a 'click'";
            return e.line;
        case script::Verb::shot:
            if (e.path.find('/') != std::string::npos) {
                what = "a shot into a folder, '" + cli::quote(e.path) + "'";
                return e.line;
            }
            if (++shots > kMostShots) {
                what = "shot " + std::to_string(shots);
                why = ", more than the " + std::to_string(kMostShots) +
                      " pictures a replay writes at most; ask whoever made the file for a "
                      "recording with fewer F12 screenshots";
                return e.line;
            }
            break;
        default:
            break;
        }
    }
    return 0;
}

}  // namespace

// The file is discarded before the assignment replaces the whole state, so a loaded replay is
// forgotten as well.
void reset() {
    Recorder& r = recorder();
    r.file.discard();
    r = Recorder{};
}

uint64_t screen_check() {
    // Computed once a picture: a recording may carry a check on every one of its lines.
    static uint64_t checked_generation = 0, check = 0;
    if (picture_generation() == checked_generation) return check;
    // FNV-1a over video memory, then the palette registers.
    uint64_t h = 0xcbf29ce484222325u;
    auto add = [&h](uint8_t byte) {
        h ^= byte;
        h *= 0x100000001b3u;
    };
    const uint8_t* video = video_memory();
    for (size_t i = 0; i < size_t(kScreenWidth) * kScreenHeight; ++i) add(video[i]);
    for (int i = 0; i < 16; ++i) add(uint8_t(palette_register(i)));
    checked_generation = picture_generation();
    check = h;
    return h;
}

bool start(const std::string& path, int64_t origin_ms, int zone_s) {
    Recorder& r = recorder();
    r.file.discard();
    if (!r.file.create(path)) return false;
    // A recording starts from Shift up; if Shift is already held, the first key or button event
    // writes "shift 1".
    r.shift = false;
    char millis[12];
    // Padded to three digits, as clock_line() demands: an origin ending in 5 ms gives "005".
    std::snprintf(millis, sizeof millis, "%03d", int(origin_ms % 1000));
    r.file.write(kHead + std::to_string(kVersion));
    r.file.write("# clock " + std::to_string(origin_ms / 1000) + "." + millis + " zone " +
                 std::to_string(zone_s));
    return true;
}

void write(int64_t ms, const script::Event& e) {
    Recorder& r = recorder();
    if (!r.file.is_open()) return;
    using script::Verb;
    // Shift is looked at only for keys and buttons, and its line must come before the event's own.
    // With Shift newly held, key 65 at 812 ms gives "812 shift 1", then "812 key 65" with its
    // check. A Shift pressed and released between two such events leaves no trace.
    if (e.verb == Verb::key || e.verb == Verb::key_extended || e.verb == Verb::down ||
        e.verb == Verb::up) {
        bool shift = (shift_flags() & 3) != 0;
        if (shift != r.shift) write_line(r, ms, shift ? "shift 1" : "shift 0", false);
        r.shift = shift;
    }
    switch (e.verb) {
    case Verb::key:
        write_line(r, ms, "key " + std::to_string(e.value), true);
        break;
    case Verb::key_extended:
        write_line(r, ms, "key 0:" + std::to_string(e.value), true);
        break;
    case Verb::move:
        write_line(r, ms, "move " + position(e), false);
        break;
    case Verb::down:
        write_line(r, ms, "down " + position(e), true);
        break;
    case Verb::up:
        write_line(r, ms, "up " + position(e), true);
        break;
    case Verb::shot:
        write_line(r, ms, "shot " + e.path, true);
        break;
    case Verb::close:
        write_line(r, ms, "close", true);
        break;
    // Other verbs write nothing, a dump among them, which beyond_recording() would refuse on
    // reading.
    default:
        break;
    }
}

namespace {

// What reading a recording gives: its input, the screen checks, its end.
struct Read {
    Recording recording;
    LineChecks<uint64_t> checks;      // the screen when the input came
    LineChecks<Sounds> sound_checks;  // the sounds made before it
    End end;
    bool end_sounds_given = false;
    Sounds end_sounds;
};

// Checks the first line of a recording, trimmed (none: the file is empty); its messages name it
// `name`, quoted already.
bool head_line(const std::string& name, script::Lines& lines, std::string& message) {
    std::string_view head;
    int64_t version = 0;
    if (!lines.next(head) || head.rfind(kHead, 0) != 0 ||
        !cli::whole_number(head.substr(sizeof kHead - 1), version) || version < 1) {
        message = "lumora: '" + name +
                  "' is not a Lumora recording; give --replay a file that lumora --record wrote";
        return false;
    }
    if (version > kVersion) {
        message = "lumora: '" + name + "' was recorded by a newer Lumora (recording version " +
                  std::to_string(version) + ", this one reads " + std::to_string(kVersion) +
                  "); replay it with that version";
        return false;
    }
    return true;
}

// Checks the text of a recording; its messages name it `name`, quoted already.
bool read(const std::string& name, std::string text, Read& out, std::string& message) {
    auto fail = [&](const std::string& what) {
        message = "lumora: " + what;
        return false;
    };
    script::Lines lines{text};
    if (!head_line(name, lines, message)) return false;
    std::string_view clock, line;
    const bool has_clock = lines.next(clock);

    Recording rec;
    if (!has_clock || !clock_line(clock, rec))
        return fail(name + ":2: the clock line '" + cli::quote(has_clock ? clock : "", 48) +
                    "' does not parse; it reads '# clock SECONDS.MMM zone SECONDS', as "
                    "lumora --record writes it");

    // The screen checks, and the last line that is not empty: the end line.
    // The checks, and the last line that is not empty: the end line. A sounds line gives the
    // sounds made before the line after it (recordings before sound checks have none, and are
    // checked by their screens).
    LineChecks<uint64_t> checks;
    LineChecks<Sounds> sound_checks;
    std::string_view last_line;
    int last = 0;
    while (lines.next(line)) {
        if (line.empty()) continue;
        last_line = line;
        last = lines.number;
        size_t hash = line.find('#');
        if (hash == std::string_view::npos) continue;
        if (Sounds sounds; hash == 0 && parse_sounds_line(line, sounds))
            sound_checks.push_back({lines.number + 1, sounds});
        if (hash == 0) continue;
        const script::Words w(line.substr(hash));
        uint64_t check;
        if (w.size() == 3 && w[1] == "screen" && hex64(w[2], check))
            checks.push_back({lines.number, check});
    }
    if (!sound_checks.empty() && sound_checks.back().line == last) {
        out.end_sounds_given = true;
        out.end_sounds = sound_checks.back().value;
        sound_checks.pop_back();
    }
    // Read before the text goes to the events, which own it from then on.
    End end;
    const bool has_end = text.back() == '\n' && last >= 3 && end_line(last_line, end);

    script::Error error;
    const bool parsed = script::parse(std::move(text), rec.events, error);
    std::string beyond, why;
    if (int at = parsed ? beyond_recording(rec.events, beyond, why) : 0)
        return fail(name + ":" + std::to_string(at) + ": " + beyond + why);

    if (!has_end)
        return fail("'" + name +
                    "' is cut short: it has no end line, as when the game that made it did not "
                    "end; 'lumora --headless --script " +
                    name + "' plays what it holds");

    if (!parsed) return fail(name + ":" + std::to_string(error.line) + ": " + error.message);
    int64_t last_ms = 0;
    for (script::Events e = rec.events; !e.empty(); e.pop()) last_ms = e.front().ms;
    if (last_ms > end.ms)
        return fail(name + ":" + std::to_string(last) +
                    ": the end comes before the last input; the recording is damaged");

    out.recording = std::move(rec);
    out.checks = std::move(checks);
    out.sound_checks = std::move(sound_checks);
    out.end = end;
    return true;
}

bool read_file(const std::string& path, std::string& text, std::string& message) {
    return script::read_text(path, "recording", "give --replay a file that lumora --record wrote",
                             false, text, message);
}

}  // namespace

bool load(const std::string& path, std::string& message) {
    std::string text;
    return read_file(path, text, message) && load_text(path, std::move(text), message);
}

bool load_text(const std::string& path, std::string text, std::string& message) {
    Read read_back;
    if (!read(cli::quote_path(path), std::move(text), read_back, message)) return false;
    Recorder& r = recorder();
    r.replaying = true;
    r.path = path;
    r.recording = std::move(read_back.recording);
    r.checks = std::move(read_back.checks);
    r.sound_checks = std::move(read_back.sound_checks);
    r.end = read_back.end;
    r.end_sounds_given = read_back.end_sounds_given;
    r.end_sounds = read_back.end_sounds;
    r.sounds = Sounds{};
    r.diverged = r.over = false;
    return true;
}

bool is_recording(const std::string& path, const std::string& name, std::string& message) {
    std::string text;
    Read read_back;
    return read_file(path, text, message) &&
           read(cli::quote_path(name), std::move(text), read_back, message);
}

bool head_is_recording(const std::string& head, const std::string& name, std::string& message) {
    // The first line alone: what follows it in `head` may be cut anywhere.
    script::Lines lines{head};
    return head_line(cli::quote_path(name), lines, message);
}

// Refers into the shared state: a later load_text() or reset() changes what it shows. Before any
// load it is an empty recording.
const Recording& loaded() {
    return recorder().recording;
}

void sound(int64_t ms, std::string_view event) {
    Recorder& r = recorder();
    // FNV-1a over "T EVENT" lines, T the program's clock in milliseconds, taken piece by piece:
    // a tone's every change comes here, and nothing is built for it.
    auto add = [&r](std::string_view piece) {
        for (char c : piece) {
            r.sounds.digest ^= uint8_t(c);
            r.sounds.digest *= 0x100000001b3u;
        }
    };
    char time[24];
    const int length = std::snprintf(time, sizeof time, "%" PRId64 " ", ms);
    add(std::string_view(time, size_t(length)));
    add(event);
    add("\n");
    ++r.sounds.count;
}

namespace {

std::string sounds_differ(const Sounds& now, const Sounds& recorded) {
    std::string s = "the sounds are not the ones recorded (" + std::to_string(now.count) +
                    " so far, the recording has " + std::to_string(recorded.count);
    return s + (now.count == recorded.count ? ", at other moments or of other kinds)" : ")");
}

// The end's screen and sounds against the recording's; true when they are the same.
bool check_end(Recorder& r) {
    if (screen_check() != r.end.screen) {
        diverged(r, "at its end: the screen is not the one recorded");
    } else if (r.end_sounds_given && !(r.sounds == r.end_sounds)) {
        diverged(r, "at its end: " + sounds_differ(r.sounds, r.end_sounds));
    }
    return !r.diverged;
}

}  // namespace

void check(const script::Event& input) {
    Recorder& r = recorder();
    if (!r.replaying) return;
    const std::string where = "at line " + std::to_string(input.line) + " (" +
                              std::to_string(input.ms) + " ms): ";
    const uint64_t* screen = check_of(r.checks, input.line);
    if (screen && *screen != screen_check())
        diverged(r, where + "the screen is not the one recorded");
    const Sounds* sounds = check_of(r.sound_checks, input.line);
    if (sounds && !(*sounds == r.sounds)) diverged(r, where + sounds_differ(r.sounds, *sounds));
}

void check_close(int64_t ms) {
    Recorder& r = recorder();
    if (!r.replaying || r.over) return;
    r.over = true;
    if (ms != r.end.ms || r.end.status != 0) {
        diverged(r, "at its end: the window was closed at " + std::to_string(ms) +
                        " ms, the recording ends at " + std::to_string(r.end.ms) +
                        " ms with status " + std::to_string(r.end.status));
    } else {
        check_end(r);
    }
    if (!r.diverged)
        std::fprintf(stderr,
                     "lumora: the replay is over, as recorded; close the window to "
                     "leave\n");
}

void stopped(int64_t ms) {
    Recorder& r = recorder();
    if (!r.replaying || r.over) return;
    r.over = true;
    std::fprintf(stderr,
                 "lumora: the replay of '%s' was ended at %" PRId64
                 " ms by its viewer, before the recording's end at %" PRId64 " ms\n",
                 cli::quote_path(r.path).c_str(), ms, r.end.ms);
}

int finish(int64_t us, int status) {
    Recorder& r = recorder();
    const int64_t ms = us / 1000;
    if (r.file.is_open()) {
        r.file.write(sounds_line(r.sounds));
        r.file.write("# end " + std::to_string(ms) + " status " + std::to_string(status) +
                     " screen " + hex_text(screen_check()));
        r.file.close();
    }
    if (!r.replaying) return status;
    if (!r.over) {
        r.over = true;
        if (ms != r.end.ms || status != r.end.status) {
            diverged(r, "at its end: the game ended at " + std::to_string(ms) + " ms with status " +
                            std::to_string(status) + ", the recording at " +
                            std::to_string(r.end.ms) + " ms with status " +
                            std::to_string(r.end.status));
        } else {
            check_end(r);
        }
    }
    return r.diverged ? kDiverged : status;
}

}  // namespace host::recording
