// SPDX-License-Identifier: MIT
// The program's timeline in the window: its clock, counted as the headless runner counts it, and
// input handed over only where the runner can hand it over too (see timeline.h).
#include "host/timeline.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <string>
#include <utility>

#include "host/audio.h"
#include "host/backend.h"
#include "host/keyboard_buffer.h"
#include "host/mouse_driver.h"
#include "host/recording.h"
#include "host/scripted_input.h"

namespace host::timeline {
namespace {

struct Timeline {
    int64_t origin_ms = 0;
    int64_t clock = 0;    // the program's clock, µs (the window's; headless it is the back end's)
    int64_t last_ms = 0;  // the stamp of the input handed over last; stamps never go back

    // A pause in progress: where it began on both clocks and where it ends on the program's.
    int64_t wait_from = 0, wait_from_real = 0, wait_to = 0;

    // The program waits for input; all input handed over in one such wait gets one stamp.
    int64_t idle_ms = -1;

    // A voice the program waits out: headless, play itself runs the clock to the voice's end,
    // so pauses begun while it plays take the clock no further than that end.
    int64_t voice_end = 0;
    const std::atomic<uint16_t>* voice_status = nullptr;
    // The audio thread clears the status word as it renders the voice's end, the stream's
    // latency after the moment the voice was placed at: the program sees the end that much late,
    // and real time runs that much further ahead of its clock until the next pause makes up for
    // it. Up to the next pause's end, that much more of a lead is not the process being behind.
    int64_t seen_late = 0;

    // How far real time runs ahead of the program's clock: pauses end, and sounds are placed,
    // that long after their moments on the program's clock, so that a pause that ended late, or
    // a program busy between its pauses, is made up for by the pauses after it. It is taken anew
    // at the first pause or sound after the clock moved up to real time (input handed over while
    // the program waits for it): what the program does on taking the input is not made up for.
    int64_t lag = 0;
    bool retake = true;  // the lag is to be taken anew
    bool tone = false;   // the speaker sounds

    std::deque<script::Event> held;
    WindowActions actions{};

    // Replaying: the recorded input and the last moment both clocks were tied, for the pace.
    script::Events events;
    int64_t tied = 0, tied_real = 0;

    int zone_s = 0;
    bool window = false;
    bool waiting = false;    // a pause is in progress
    bool idling = false;     // the program waits for input
    bool voice = false;      // a voice plays that the program waits out
    bool closing = false;    // the window was closed; the program has not been told yet
    bool replaying = false;  // the window replays a recording
    bool over = false;       // the recorded close came; the window stays for the watcher
};

Timeline& line() {
    static Timeline& t = *new Timeline;
    return t;
}

int64_t real_us() {
    return backend().now_us();
}

// A process that fell this far behind the program's clock (stopped, or on a machine that was
// suspended) is not made to catch up: its pauses would be skipped, its sounds crowded together.
constexpr int64_t kMostBehindUs = 250000;

int64_t floor_ms(int64_t us) {
    return us / 1000;
}

// The first stamp after `us` on the program's clock: the runner has handed over everything
// stamped up to its clock by the time the program looks at it.
int64_t first_ms_after(const Timeline& t, int64_t us) {
    return std::max(floor_ms(us) + 1, t.last_ms);
}

// The voice is over once the program can see it is: its status word reads 0.
void settle(Timeline& t) {
    if (!t.voice) return;
    bool ended = t.voice_status ? t.voice_status->load() == 0 : !audio::voice_active();
    if (!ended) return;
    t.voice = false;
    t.clock = std::max(t.clock, t.voice_end);
    t.seen_late = audio::latency_us();
}

void hand_over(Timeline& t, const script::Event& input, int64_t ms) {
    t.last_ms = ms;
    t.clock = std::max(t.clock, ms * 1000);
    if (t.replaying) {
        recording::check(input);
        switch (input.verb) {
        case script::Verb::close:
            recording::check_close(ms);
            t.over = true;
            return;
        case script::Verb::shot:
        case script::Verb::dump:
            return;  // the player watching takes their own with F12
        default:
            scripted_input::apply(input, ms);
            return;
        }
    }
    switch (input.verb) {
    case script::Verb::shot: {
        std::string path = t.actions.screenshot ? t.actions.screenshot() : "";
        if (path.empty()) return;
        script::Event shot = input;
        shot.path = path.substr(path.find_last_of('/') + 1);
        recording::write(ms, shot);
        return;
    }
    case script::Verb::close:
        recording::write(ms, input);
        if (t.actions.close) t.actions.close();
        return;
    default:
        recording::write(ms, input);
        scripted_input::apply(input, ms);
        return;
    }
}

// Held input, handed over now at `ms` while that is not past `limit` on the program's clock.
void hand_over_held(Timeline& t, int64_t ms, int64_t limit) {
    while (!t.held.empty() && ms * 1000 <= limit) {
        script::Event input = std::move(t.held.front());
        t.held.pop_front();
        hand_over(t, input, ms);
    }
}

// Where the program's clock stands at real time `real` in the pause in progress.
int64_t clock_in_wait(const Timeline& t, int64_t real) {
    return std::min(t.wait_from + (real - t.wait_from_real), t.wait_to);
}

// Replaying: the recorded input stamped up to `limit` on the program's clock.
void replay_due(Timeline& t, int64_t limit) {
    while (!t.over && !t.events.empty() && t.events.front().ms * 1000 <= limit) {
        const script::Event e = t.events.front();
        t.events.pop();
        hand_over(t, e, e.ms);
    }
}

void tie(Timeline& t) {
    t.tied = t.clock;
    t.tied_real = real_us();
}

// The lag from now on: real time's lead over the program's clock at `real`.
void take_lag(Timeline& t, int64_t real) {
    t.lag = real - t.clock;
    t.retake = false;
}

}  // namespace

void reset(bool headless, int64_t origin_ms, int zone_s) {
    Timeline& t = line();
    WindowActions actions = t.actions;
    t = Timeline{};
    t.window = !headless;
    t.origin_ms = origin_ms;
    t.zone_s = zone_s;
    t.actions = actions;
}

int64_t origin_ms() {
    return line().origin_ms;
}

int zone_s() {
    return line().zone_s;
}

int64_t now_us() {
    Timeline& t = line();
    if (!t.window) return backend().now_us();
    settle(t);
    return t.clock;
}

int64_t wait_begins(int64_t us) {
    Timeline& t = line();
    const int64_t real = real_us();
    if (!t.window) return real + us;
    settle(t);
    t.waiting = true;
    t.wait_from = t.clock;
    t.wait_from_real = real;
    t.wait_to = t.voice ? t.voice_end : t.clock + us;
    // While a voice plays the pause is the program's look at its status word, in real time; a
    // stream rendered in step with the clock needs no making up for.
    const bool paced = !t.voice && backend().renders_ahead();
    if (paced && (t.retake || real - (t.clock + t.lag) > kMostBehindUs + t.seen_late))
        take_lag(t, real);
    const int64_t deadline = paced ? t.wait_from + us + t.lag : real + us;
    if (t.replaying) {
        replay_due(t, t.clock);
    } else {
        hand_over_held(t, first_ms_after(t, t.wait_from), t.wait_to);
    }
    return deadline;
}

void wait_ends() {
    Timeline& t = line();
    if (!t.window || !t.waiting) return;
    t.waiting = false;
    bool in_voice = t.voice;
    settle(t);
    if (!in_voice) {
        t.clock = t.wait_to;
        t.seen_late = 0;
    } else if (t.voice) {
        t.clock = std::max(t.clock, clock_in_wait(t, real_us()));
    }
    if (t.replaying) replay_due(t, t.clock);
    tie(t);
}

bool idle_begins() {
    Timeline& t = line();
    if (!t.window) return false;
    settle(t);
    t.idling = true;
    t.idle_ms = -1;
    if (t.replaying) {
        replay_due(t, t.clock);
        if (t.over || t.events.empty() || real_us() < wake_us()) return false;
        t.idle_ms = t.events.front().ms;
        replay_due(t, t.idle_ms * 1000);
        tie(t);
        t.retake = true;
        t.idling = false;
        return true;
    }
    if (t.held.empty()) return false;
    t.idle_ms = std::max(first_ms_after(t, t.clock), floor_ms(real_us()));
    hand_over_held(t, t.idle_ms, INT64_MAX);
    t.retake = true;
    t.idling = false;
    return true;
}

void idle_ends() {
    line().idling = false;
}

void voice_plays(int64_t end_us, const std::atomic<uint16_t>* status) {
    Timeline& t = line();
    if (!t.window) return;
    settle(t);
    t.voice = true;
    t.voice_end = std::max(end_us, t.clock);
    t.voice_status = status;
}

int64_t sound_us(bool from_silence) {
    Timeline& t = line();
    const int64_t real = real_us(), program = now_us();
    if (!t.window) return real;
    if (t.retake || (from_silence && !backend().renders_ahead())) take_lag(t, real);
    return std::min(real, program + t.lag);
}

int64_t speaker_us(unsigned hz) {
    Timeline& t = line();
    const bool from_silence = !t.tone;
    t.tone = hz != 0;
    return sound_us(from_silence);
}

void set_window_actions(WindowActions actions) {
    line().actions = actions;
}

void arrived(const script::Event& input) {
    Timeline& t = line();
    if (t.replaying) {
        // Only closing reaches the game while it replays; the recording plays the rest. A
        // close before the recorded one is the viewer stopping the replay.
        if (input.verb == script::Verb::close) {
            recording::stopped(floor_ms(now_us()));
            if (t.actions.close) t.actions.close();
        }
        if (input.verb == script::Verb::shot && t.actions.screenshot) t.actions.screenshot();
        return;
    }
    if (input.verb == script::Verb::close && t.closing) {
        // Closed a second time before the program took the first: it ends now.
        if (t.actions.close) t.actions.close();
        return;
    }
    if (input.verb == script::Verb::close) t.closing = true;
    t.held.push_back(input);
    if (t.waiting) {
        int64_t ms = std::max(first_ms_after(t, t.wait_from),
                              floor_ms(clock_in_wait(t, real_us())));
        ms = std::min(ms, floor_ms(t.wait_to));
        // With no whole millisecond left in the pause the input waits for the next chance.
        if (ms * 1000 > t.wait_from && ms >= t.last_ms) hand_over_held(t, ms, t.wait_to);
    } else if (t.idling) {
        if (t.idle_ms < 0) t.idle_ms = std::max(first_ms_after(t, t.clock), floor_ms(real_us()));
        hand_over_held(t, t.idle_ms, INT64_MAX);
        t.retake = true;
    }
}

void pump() {
    Timeline& t = line();
    if (!t.replaying || !t.waiting) return;
    replay_due(t, clock_in_wait(t, real_us()));
}

int64_t wake_us() {
    const Timeline& t = line();
    if (!t.replaying || t.over || t.events.empty()) return INT64_MAX;
    int64_t due = t.events.front().ms * 1000;
    if (t.waiting) return t.wait_from_real + (due - t.wait_from);
    return t.tied_real + (due - t.tied);
}

void replay(script::Events events) {
    Timeline& t = line();
    t.replaying = true;
    t.events = std::move(events);
    tie(t);
}

}  // namespace host::timeline
