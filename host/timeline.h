// SPDX-License-Identifier: MIT
// The program's timeline: the clock the program reads, and the moments input reaches it.
// Internal to the host.
//
// Headless, the program's clock is the virtual clock and the script says when input comes.
// In the window the program's clock is counted the way the headless runner counts it: a pause
// moves it on by exactly its length, a voice the card plays moves it to the voice's end (headless,
// play itself runs through the voice), and when the program waits for input it moves up to real
// time. Input is handed to the machine only where the headless runner can hand it over too:
// during a pause, at the moment it came, or when the program waits for input; input that comes
// while the program is busy is held until then. Every input is stamped with the program's clock
// in whole milliseconds, later than the program's previous look at that clock, so a script of
// those stamps (a recording, --record) plays the same game headless, byte for byte.
//
// A window that replays a recording (--replay without --headless) hands the recorded input over
// by the same rules, pacing the program's clock to real time.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "host/script.h"

namespace host::timeline {

// A new timeline at 0, for the back end configure() chose. `origin_ms` is what the system clock
// read at the start (milliseconds since 1970), `zone_s` how far local time is ahead of UTC.
void reset(bool headless, int64_t origin_ms, int zone_s);
int64_t origin_ms();
int zone_s();

// The program's clock, in microseconds since the start.
int64_t now_us();

// ---- The machine's calls (both back ends; without a window they do nothing) ------------------

// delay() brackets its wait with these. wait_begins gives the moment on the back end's clock at
// which the pause of `us` ends: in the window that many microseconds after its start on the
// program's clock, placed as sounds are (sound_us), so that a pause that ended late or a program
// busy since is made up for; while a voice plays, `us` of real time (the program watches its
// status word).
int64_t wait_begins(int64_t us);
void wait_ends();
// The program waits for input with nothing pending (the back end's idle). idle_begins returns
// true when it handed held input over, and the back end must not sleep then.
bool idle_begins();
void idle_ends();
// The card started a voice that ends at `end_us` on the program's clock; `status` (may be null)
// is the word the program watches for its end.
void voice_plays(int64_t end_us, const std::atomic<uint16_t>* status);

// The moment on the back end's clock at which a sound the program makes now is placed in the
// stream: the program's clock, as far behind real time as it was at the first sound or pause
// after the clock last moved up to real time (input handed over while the program waits for it),
// so that sounds keep the program's spacing and lengths however late the process woke from its
// pauses or however long it was busy between them, but never later than now. Where the stream is
// rendered in step with the clock (the browser, Backend::renders_ahead), a sound that starts from
// silence starts now and only its changes keep to the program's clock. Headless the two clocks
// are one and this is now.
// `from_silence`: a voice's start, or a tone's (speaker_us tells for the speaker's changes).
int64_t sound_us(bool from_silence);
// The same for the speaker's change to `hz` (0: off).
int64_t speaker_us(unsigned hz);

// ---- The window back end's calls --------------------------------------------------------------

// What the window does for two kinds of input that are not the machine's: F12 (saves the screen
// and gives the file's path, or "" when it could not) and closing the window (does not return).
struct WindowActions {
    std::string (*screenshot)();
    void (*close)();
};
void set_window_actions(WindowActions actions);

// Input from the window: key, key_extended, move, down, up; shot (F12) and close. Handed over
// at once or held, as the rules above say.
void arrived(const script::Event& input);

// Replaying in the window: hands over the recorded input that is due. Called on every turn of
// the back end's waits; wake_us() is the real time (the back end's now_us) by which the next one
// is due, or INT64_MAX.
void pump();
int64_t wake_us();

// Replaying in the window: the recorded input, from the first event on.
void replay(std::vector<script::Event> events);

}  // namespace host::timeline
