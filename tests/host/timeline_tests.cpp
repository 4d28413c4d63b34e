// SPDX-License-Identifier: MIT
// The window's timeline against the headless runner: a program played on a stand-in window back
// end whose real time runs on (pauses overrun, the program is busy between its queries, input
// comes at any moment) and recorded, then replayed headless, must see the very same input at the
// very same points, with the same clock readings.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "formats/wav_file.h"
#include "host/audio.h"
#include "host/backend.h"
#include "host/host.h"
#include "host/machine.h"
#include "host/recording.h"
#include "host/sound_card.h"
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
// `wake_late_us` (700 µs unless a test says otherwise), and input comes when the schedule says,
// wherever the program is then.
std::vector<Arrival> schedule;
int64_t wake_late_us = 700;

class StandInWindow final : public host::Backend {
public:
    bool open_screen() override { return true; }
    void close_screen() override {}
    int64_t now_us() override { return real_; }
    void wait_until(int64_t deadline_us) override {
        while (next_ < schedule.size() && schedule[next_].real_us <= deadline_us) arrive();
        real_ = std::max(real_, deadline_us + wake_late_us);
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

// The log's speaker lines of a run: (T, "tone HZ" or "tone off").
std::vector<std::pair<long long, std::string>> tones_logged(const std::string& log) {
    std::vector<std::pair<long long, std::string>> tones;
    std::FILE* f = std::fopen(log.c_str(), "r");
    if (!f) return tones;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        long long t;
        char text[64];
        if (std::sscanf(line, "%lld %63[^\n]", &t, text) == 2 &&
            std::string(text).rfind("tone", 0) == 0)
            tones.emplace_back(t, text);
    }
    std::fclose(f);
    return tones;
}

// Runs `program` in the stand-in window with its log; the speaker lines it logged.
std::vector<std::pair<long long, std::string>> tones_in_window(
    const std::function<void()>& program) {
    host_test::TempFile log("tones.log");
    host::set_window_backend(&make_stand_in);
    host::Options window;
    window.log = log.path();
    host::configure(window);
    program();
    host::Options headless;
    headless.headless = true;
    host::configure(headless);  // closes the log
    host::set_window_backend(nullptr);
    return tones_logged(log.path());
}

void int33_presses() {
    host::Registers r;
    r.ax = 5;
    r.bx = 0;
    host::int33(r);
}

TEST(Timeline, ATonesChangesComeAtItsLengthsOnTheProgramsClockHoweverLateTheProcessWakes) {
    struct Case {
        const char* what;
        std::function<void()> program;
        std::vector<long long> after_start;  // ms after the tone's start, one a change
    };
    const Case cases[] = {
        {"a pick's tone",
         [] {
             host::speaker_tone(500);
             host::delay(50);
             host::speaker_off();
         },
         {0, 50}},
        {"the draw's beep, three changes",
         [] {
             host::speaker_tone(1000);
             host::delay(100);
             host::speaker_tone(32000);
             host::delay(20);
             host::speaker_tone(1000);
             host::delay(100);
             host::speaker_off();
         },
         {0, 100, 120, 220}},
        {"a click in the tone's pause, polls for input after it",
         [] {
             host::speaker_tone(100);
             host::delay(25);
             host::key_waiting();
             int33_presses();
             host::key_waiting();
             host::speaker_off();
         },
         {0, 25}},
    };
    for (int64_t late : {3000, 20000}) {
        wake_late_us = late;
        for (const Case& c : cases) {
            schedule = {{12000, input(Verb::down, 0, 5, 5)}, {12100, input(Verb::up, 0, 5, 5)}};
            const auto tones = tones_in_window(c.program);
            ASSERT_EQ(tones.size(), c.after_start.size()) << c.what;
            for (size_t i = 0; i < tones.size(); ++i) {
                EXPECT_EQ(tones[i].first - tones[0].first, c.after_start[i])
                    << c.what << ", pauses ending " << late << " µs late: " << tones[i].second;
            }
        }
    }
    wake_late_us = 700;
}

TEST(Timeline, ATonesOffComesNoLaterThanNowWhenTheProgramsClockLeapsToRealTime) {
    // Ten pauses that each end 20 ms late leave the program's clock 200 ms behind real time;
    // waiting for a key, with the tone on, takes it up to real time. The off comes when the
    // program gives it, not 200 ms after.
    wake_late_us = 20000;
    schedule = {{2000 * 1000, input(Verb::key, 'k')}};
    int64_t on_real = 0, off_real = 0;
    const auto tones = tones_in_window([&] {
        for (int i = 0; i < 10; ++i) host::delay(10);
        on_real = host::backend().now_us();
        host::speaker_tone(1000);
        host::read_key();
        off_real = host::backend().now_us();
        host::speaker_off();
    });
    wake_late_us = 700;
    ASSERT_EQ(tones.size(), 2u);
    const long long length = tones[1].first - tones[0].first;
    EXPECT_GE(length, (off_real - on_real) / 1000 - 1);
    EXPECT_LE(length, (off_real - on_real) / 1000 + 1);
}

// A window whose stream is rendered a buffer ahead of real time, as a sound device asks for it,
// and whose pauses end 1 ms late, or `stall_us` late for the pauses the test names: the main
// thread held up on a busy machine while the device goes on.
class StreamingWindow final : public host::Backend {
public:
    static constexpr int kBuffer = 512, kLatency = 3 * kBuffer;
    static inline std::vector<int> stalled_pauses;
    static inline int64_t stall_us = 0;

    StreamingWindow() { host::audio::set_origin(0, kLatency); }
    bool open_screen() override { return true; }
    void close_screen() override {}
    int64_t now_us() override { return real_; }
    bool renders_ahead() const override { return true; }
    void wait_until(int64_t deadline_us) override {
        const bool stalled = std::find(stalled_pauses.begin(), stalled_pauses.end(), pauses_++) !=
                             stalled_pauses.end();
        real_ = std::max(real_, deadline_us + (stalled ? stall_us : 1000));
        render();
    }
    void pump() override {}
    // The key that starts the draw comes 5 ms into the wait for it.
    void idle() override {
        real_ += 5000;
        render();
        host::timeline::arrived(input(Verb::key, 13));
    }
    // The program at work for `us` (drawing the board) before its next call.
    void busy(int64_t us) {
        real_ += us;
        render();
    }

private:
    void render() {
        std::vector<int16_t> out(kBuffer);
        while (host::audio::rendered_frames() * 1000000 <
               (real_ + 1000000 * kBuffer / host::audio::kSampleRate) * host::audio::kSampleRate) {
            host::audio::set_origin_if_silent(0, kLatency);
            host::audio::render(out.data(), kBuffer);
        }
    }
    int64_t real_ = 0;
    int pauses_ = 0;
};

// Tones (and voices) in a capture: (first frame, frames), runs above a quarter of the speaker's
// level ended by 2 ms below it.
std::vector<std::pair<int64_t, int64_t>> tones_heard(const std::string& wav) {
    host::wav::Sound sound;
    std::string error;
    EXPECT_TRUE(host::wav::read(wav, sound, error)) << error;
    const int threshold = static_cast<int>(host::audio::kSpeakerLevel * 32767 / 4);
    std::vector<std::pair<int64_t, int64_t>> spans;  // first, last
    for (int64_t i = 0; i < static_cast<int64_t>(sound.samples.size()); ++i) {
        if (std::abs(sound.samples[i]) <= threshold) continue;
        if (!spans.empty() && i - spans.back().second <= host::audio::kSampleRate / 500)
            spans.back().second = i;
        else
            spans.emplace_back(i, i);
    }
    for (auto& s : spans) s.second -= s.first;
    return spans;
}

std::unique_ptr<host::Backend> make_streaming_window() {
    return std::make_unique<StreamingWindow>();
}

// Five marks as the draw makes them, a 25 ms tone and a 250 ms pause each.
void five_marks() {
    for (int mark = 0; mark < 5; ++mark) {
        host::speaker_tone(1000);
        host::delay(25);
        host::speaker_off();
        host::delay(250);
    }
}

TEST(Timeline, TheDrawsTonesKeepTheirSpacingAndLengthsWhenTheMainThreadIsHeldUp) {
    // A key starts the draw, and the program works for 40 ms (longer than the stream's latency)
    // before it sounds anything: the first tone starts when it is made, not when the key came.
    // Then five marks as the draw makes them, a 25 ms tone and a 250 ms pause each. The second and
    // the fourth tones' pauses end 60 ms late, beyond the stream's latency: the audio thread has
    // rendered past where the second tone should have ended. That one tone comes out longer, and
    // is counted as late; the latency grows to cover such a hold-up, so the fourth keeps its
    // length; and every pause after a late one is shorter by as much, so the tones keep the
    // spacing the program timed.
    host_test::TempFile wav("draw.wav");
    StreamingWindow::stalled_pauses = {2, 6};
    StreamingWindow::stall_us = 60000;
    host::set_window_backend(
        []() -> std::unique_ptr<host::Backend> { return std::make_unique<StreamingWindow>(); });
    host::Options window;
    window.audio = wav.path();
    host::configure(window);
    host::read_key();
    static_cast<StreamingWindow&>(host::backend()).busy(40000);
    five_marks();
    const host::audio::Lateness late = host::audio::lateness();
    host::Options headless;
    headless.headless = true;
    host::configure(headless);  // completes the capture
    host::set_window_backend(nullptr);

    const auto tones = tones_heard(wav.path());
    ASSERT_EQ(tones.size(), 5u);
    const int64_t tone = host::audio::kSampleRate * 25 / 1000, apart = tone * 11;
    const int64_t near = host::audio::kSampleRate / 2000;  // half a millisecond
    for (int i : {0, 2, 3, 4}) EXPECT_NEAR(tones[i].second, tone, near) << "tone " << i + 1;
    EXPECT_GT(tones[1].second, tone + near);
    EXPECT_NEAR(tones[1].first - tones[0].first, apart, near);
    // The latency grew once, between the second tone and the third.
    EXPECT_NEAR(tones[3].first - tones[2].first, apart, near);
    EXPECT_NEAR(tones[4].first - tones[3].first, apart, near);
    EXPECT_EQ(late.sounds, 1);
}

// Five marks as the draw makes them with the card: a 170 ms voice, its status word tested every
// 10 ms until it reads 0, then a 250 ms pause. The card's driver lies at `driver`.
void five_voiced_marks(const uint8_t* driver) {
    static std::atomic<uint16_t> status{0};
    // One block of 8000 Hz samples (time constant 131), a loud square of 5 ms periods.
    constexpr int samples = 8000 * 170 / 1000;
    std::vector<uint8_t> blocks = {1, (samples + 2) & 0xFF, (samples + 2) >> 8, 0, 131, 0};
    for (int i = 0; i < samples; ++i) blocks.push_back((i / 20) % 2 ? 255 : 1);
    blocks.push_back(0);
    auto* voice = static_cast<uint8_t*>(host::far_alloc(static_cast<uint32_t>(blocks.size())));
    std::copy(blocks.begin(), blocks.end(), voice);
    host::Registers r;
    r.bx = 5;
    r.far_data = &status;
    host::far_call(driver, r);
    for (int mark = 0; mark < 5; ++mark) {
        r = {};
        r.bx = 6;
        r.far_data = voice;
        host::far_call(driver, r);
        while (status.load() != 0) host::delay(10);
        host::delay(250);
    }
}

TEST(Timeline, TheDrawsVoicesKeepTheirSpacingWhileTheirEndsAreSeenAsTheStreamRendersThem) {
    // The audio thread clears a voice's status word as it renders the voice's last frame, the
    // stream's latency after the moment the voice was placed at: the program sees every voice
    // end that much late. The pause after it makes up for that, so that the marks come as far
    // apart as headless (the voice and the pause), however long the latency has grown: here a
    // tone whose pause is held up for `stall` beforehand grows it by half again as much as its
    // off came late, up to its most.
    for (int64_t stall : {0, 60000, 250000}) {
        SCOPED_TRACE("a pause held up " + std::to_string(stall / 1000) + " ms beforehand");
        host_test::TempFile wav("voices.wav");
        StreamingWindow::stalled_pauses = {0};
        StreamingWindow::stall_us = stall;
        host::set_window_backend(&make_streaming_window);
        host::Options window;
        window.audio = wav.path();
        host::configure(window);
        host::read_key();
        const std::vector<uint8_t> image = host::sound_card::driver_image();
        auto* driver = static_cast<uint8_t*>(host::far_alloc(static_cast<uint32_t>(image.size())));
        std::copy(image.begin(), image.end(), driver);
        host::speaker_tone(1000);
        host::delay(25);  // held up or not
        host::speaker_off();
        host::delay(500);  // the stream takes up the grown latency while silent
        five_voiced_marks(driver);
        host::Options headless;
        headless.headless = true;
        host::configure(headless);  // completes the capture
        host::set_window_backend(nullptr);

        const auto heard = tones_heard(wav.path());  // the tone, then the voices
        ASSERT_EQ(heard.size(), 6u);
        const int64_t voice = host::audio::kSampleRate * 170 / 1000;
        const int64_t apart = host::audio::kSampleRate * (170 + 250) / 1000;
        const int64_t near = host::audio::kSampleRate / 1000;  // a millisecond
        // Every voice whole (the line out rings on a little past its last frame), all alike.
        EXPECT_GE(heard[1].second, voice);
        for (size_t i = 2; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].second, heard[1].second) << "voice " << i;
            EXPECT_NEAR(heard[i].first - heard[i - 1].first, apart, near) << "voice " << i;
        }
    }
}

TEST(Timeline, AWindowReplayWhoseSoundsCameLateSaysSoAndKeepsItsStatus) {
    // A recording of the five marks alone, made on a machine that kept up: the window's replay
    // of it is held up as above, goes as recorded all the same, and ends with a warning.
    host_test::TempFile rec("late.rec",
                            "# lumora recording 1\n# clock 0.000 zone 0\n# end 1375 "
                            "status 0 screen 6e508bcc612d437b\n");
    StreamingWindow::stalled_pauses = {2};
    StreamingWindow::stall_us = 60000;
    EXPECT_EXIT(
        {
            host::set_window_backend(&make_streaming_window);
            host::Options replay;
            replay.replay = rec.path();
            host::configure(replay);
            five_marks();
            host::end_run(0, true);
        },
        testing::ExitedWithCode(0),
        "^lumora: warning: 1 of the replay's sounds came up to 4[0-9] ms later than the recording "
        "has them, the machine too busy to keep up; 'lumora --headless --replay' gives them as "
        "recorded\n$");
}

}  // namespace
