// SPDX-License-Identifier: MIT
// Recordings: what a player did in the window, written as a headless script (--record FILE),
// and playing one back (--replay FILE). Internal to the host.
//
// A recording is a script with a head and a foot in comments, so that --script reads it too:
//
//   # lumora recording 1
//   # clock 1766085517.250 zone 3600
//   0 key 13 # screen 8f3c0a1b2d4e5f60
//   812 move 301 200
//   1204 down 30 30 # screen 0d1e2f3a4b5c6d7e
//   ...
//   # sounds 2 5a0e3c9d1b2f4a68
//   61234 close # screen 77aa01b2c3d4e5f6
//   # sounds 2 5a0e3c9d1b2f4a68
//   # end 61234 status 0 screen 77aa01b2c3d4e5f6
//
// The clock line holds what the system clock read at the start (seconds since 1970, to the
// millisecond) and the local time's offset from UTC in seconds. Every input but a move or a
// Shift change carries a check of the screen (video memory and palette) as it was when the input
// came; the end line says when and how the program ended and how the screen looked then. A
// sounds line before a checked input, wherever the program made sounds since the last one, and
// one before the end line, count the sounds made until then (tone changes and voice starts) and
// digest them, in order, with their moments on the program's clock. A replay that comes to a
// different screen, sounds, end or status says so and ends with status 6. Sounds lines are
// comments: a recording made before them is checked by its screens alone, and an older reader
// passes over them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/script.h"

namespace host::recording {

constexpr int kVersion = 1;
// The status of a replay that went differently from its recording.
constexpr int kDiverged = 6;
// The most pictures a replay writes: a recording with more shots is refused.
constexpr int kMostShots = 1000;

// Neither recording nor replaying (configure() calls it for every run).
void reset();

// A check of the screen: video memory and the palette registers.
uint64_t screen_check();

// ---- Writing (the window, --record) -----------------------------------------------------------

// Starts the file with its head. Returns false, after one line on the error stream, when it
// cannot be created. A write that fails later (the head's, an input's, the end's or the close) is
// said in one line; the recording keeps what it holds and the run ends with the status of a lost
// file (output_failed).
bool start(const std::string& path, int64_t origin_ms, int zone_s);
// One input the program was handed at `ms` on its clock; a no-op when not recording.
void write(int64_t ms, const script::Event& input);

// ---- Reading and checking (--replay) ----------------------------------------------------------

struct Recording {
    int64_t origin_ms = 0;
    int zone_s = 0;
    script::Events events;
};

// Reads and checks the recording `path`; it becomes the one the replay plays and checks against.
// Returns false with one whole line for the user in `message` when it is not a complete
// recording, or holds more than --record writes (a dump, a wait, a click, a shot into a folder)
// or more shots than a replay takes (kMostShots).
bool load(const std::string& path, std::string& message);
// The same for the recording's text, read already; `path` names it in messages.
bool load_text(const std::string& path, std::string text, std::string& message);
const Recording& loaded();

// Reads and checks `path` as load() does, for the verdict alone: the recording in play, if any,
// stays. The message names the file `name`.
bool is_recording(const std::string& path, const std::string& name, std::string& message);

// Checks the start of a file alone (`head`, its first bytes), as load() checks its first line: for
// a file too large to be read whole, whether it may be a recording at all. False with the line
// that load() would give when it cannot. The message names the file `name`.
bool head_is_recording(const std::string& head, const std::string& name, std::string& message);

// The program made a sound (a log line's event: "tone HZ", "tone off", "voice start FRAMES
// RATE") at `ms` on its clock: it is counted for the recording's sounds lines and the replay's
// checks.
void sound(int64_t ms, std::string_view event);

// A replay is about to hand `input` over: its screen and sounds checks are compared with the
// screen and the sounds now.
void check(const script::Event& input);
// Replaying in the window: the recorded close came; the screen and the time are compared with the
// end line, and a line says that the recording is over.
void check_close(int64_t ms);

// The replay's viewer ended it at `ms` on the program's clock (closed the window, Ctrl+C, a
// signal) before the recording's end: a line says so, and the end is not compared, so a replay
// that went as recorded until then ends well.
void stopped(int64_t ms);

// The run ends with `status` at `us` on the program's clock: a recording gets its end line; a
// replay compares with the recorded end. Returns the status to end with (kDiverged when the
// replay went differently).
int finish(int64_t us, int status);

}  // namespace host::recording
