// The window's timeline against the headless runner: a program played on a stand-in window back
// end whose real time runs on (pauses overrun, the program is busy between its queries, input
// comes at any moment) and recorded, then replayed headless, must see the very same input at the
// very same points, with the same clock readings.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/host.h"
#include "host/recording.h"
#include "host/timeline.h"
#include "host_test_support.h"

namespace {

using host::script::Event;
using host::script::Verb;

struct Arrival {
    int64_t real_us;
    Event input;
};

Event input(Verb verb, int value, int x = 0, int y = 0) {
    Event e{};
    e.verb = verb;
    e.value = value;
    e.x = x;
    e.y = y;
    return e;
}

// Real time that only the test moves: every query costs 300 µs of it, every pause overruns by
// 700 µs, and input comes when the schedule says, wherever the program is then.
std::vector<Arrival> schedule;

class StandInWindow final : public host::Backend {
public:
    bool open_screen() override { return true; }
    void close_screen() override {}
    int64_t now_us() override { return real_; }
    void wait_until(int64_t deadline_us) override {
        while (next_ < schedule.size() && schedule[next_].real_us <= deadline_us) arrive();
        real_ = std::max(real_, deadline_us + 700);
        come_due();
    }
    void pump() override {
        real_ += 300;
        come_due();
    }
    void idle() override {
        if (next_ < schedule.size()) arrive();
    }

private:
    void arrive() {
        real_ = std::max(real_, schedule[next_].real_us);
        host::timeline::arrived(schedule[next_++].input);
    }
    void come_due() {
        while (next_ < schedule.size() && schedule[next_].real_us <= real_) arrive();
    }
    int64_t real_ = 0;
    size_t next_ = 0;
};

// A small program in the game's manner: it polls keys and presses without pausing, pauses
// after each, draws, and reads the clock; 'q' ends it. Returns what it saw.
std::string program() {
    std::string seen;
    auto note = [&seen](const std::string& what) {
        host::TimeOfDay t = host::time_of_day();
        char clock[64];
        std::snprintf(clock, sizeof clock, " at %ld s, %02d:%02d:%02d.%02d\n", host::time_seconds(),
                      t.hours, t.minutes, t.seconds, t.hundredths);
        seen += what + clock;
    };
    for (int turn = 0; turn < 100000; ++turn) {
        if (host::key_waiting()) {
            int key = host::read_key();
            note("key " + std::to_string(key));
            if (key == 'q') return seen;
            host::delay(250);
            host::video_memory()[key] = 15;
            host::video_changed();
        }
        host::Registers r;
        r.ax = 5;
        r.bx = 0;
        host::int33(r);
        if (r.bx) {
            note("presses " + std::to_string(r.bx) + " at " + std::to_string(r.cx) + "," +
                 std::to_string(r.dx));
            host::delay(100);
            host::video_memory()[640 * r.dx + r.cx] = 9;
            host::video_changed();
        }
    }
    return seen + "never ended\n";
}

std::unique_ptr<host::Backend> make_stand_in() {
    return std::make_unique<StandInWindow>();
}

TEST(Timeline, AGameRecordedInTheWindowReplaysHeadlessToTheSameSights) {
    const int64_t ms = 1000;
    schedule = {
        {1000 * ms + 300, input(Verb::key, 'a')},         // while the program waits for input
        {1100 * ms + 500, input(Verb::move, 0, 10, 20)},  // in the pause after it
        {1100 * ms + 500, input(Verb::down, 0, 10, 20)},  //   (taken when the pause ends)
        {1120 * ms, input(Verb::up, 0, 10, 20)},          //
        {1250 * ms + 710, input(Verb::key, 'b')},         // as the pause ends, the program busy
        {1250 * ms + 800, input(Verb::down, 0, 30, 40)},  //
        {1250 * ms + 900, input(Verb::up, 0, 30, 40)},    //
        {2000 * ms, input(Verb::down, 0, 50, 60)},        // two clicks in one millisecond
        {2000 * ms + 100, input(Verb::up, 0, 50, 60)},    //
        {2000 * ms + 200, input(Verb::down, 0, 50, 60)},  //
        {2000 * ms + 300, input(Verb::up, 0, 50, 60)},    //
        {2050 * ms, input(Verb::key, 'q')},               // in that click's pause
    };
    host_test::TempFile rec("timeline.rec");

    host::set_window_backend(&make_stand_in);
    host::Options window;
    window.record = rec.path();
    host::configure(window);
    const std::string played = program();
    host::recording::finish(host::timeline::now_us(), 0);
    host::set_window_backend(nullptr);

    host::Options replay;
    replay.headless = true;
    replay.replay = rec.path();
    host::configure(replay);
    testing::internal::CaptureStderr();
    const std::string replayed = program();
    EXPECT_EQ(host::recording::finish(host::timeline::now_us(), 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    host::recording::reset();

    EXPECT_EQ(played, replayed);
    // Both presses about the second key, and one of the two quick clicks before 'q' ends it.
    EXPECT_NE(played.find("presses 2 at 30,40"), std::string::npos) << played;
    EXPECT_NE(played.find("presses 1 at 50,60"), std::string::npos) << played;
    EXPECT_NE(played.find("key 113"), std::string::npos) << played;

    // The press in the pause is stamped inside it: after the key's stamp, before its end.
    std::FILE* f = std::fopen(rec.path().c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[256];
    int64_t key_a = -1, first_down = -1;
    while (std::fgets(line, sizeof line, f)) {
        long long t;
        char verb[16];
        if (std::sscanf(line, "%lld %15s", &t, verb) != 2) continue;
        if (std::string(verb) == "key" && key_a < 0) key_a = t;
        if (std::string(verb) == "down" && first_down < 0) first_down = t;
    }
    std::fclose(f);
    EXPECT_GT(first_down, key_a);
    EXPECT_LE(first_down, key_a + 250);
}

}  // namespace
