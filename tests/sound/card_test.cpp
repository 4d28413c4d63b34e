// SPDX-License-Identifier: MIT
// The sound card's voice driver: every kind of data block, data that ends too soon, repeats
// (counted, endless, broken off), and the status word whatever the data holds.
#include <atomic>
#include <cmath>

#include "host/audio.h"
#include "host/backend.h"
#include "sound_fixture.h"

using namespace sound_test;

namespace {

// Time constants: 156 gives 10000 Hz, 206 gives 20000 Hz.
constexpr uint8_t k10k = 156;

std::vector<uint8_t> type9(uint32_t rate, uint8_t bits, uint8_t channels, uint16_t codec,
                           const std::vector<uint8_t>& data) {
    std::vector<uint8_t> body = {static_cast<uint8_t>(rate),
                                 static_cast<uint8_t>(rate >> 8),
                                 static_cast<uint8_t>(rate >> 16),
                                 static_cast<uint8_t>(rate >> 24),
                                 bits,
                                 channels,
                                 static_cast<uint8_t>(codec),
                                 static_cast<uint8_t>(codec >> 8),
                                 0,
                                 0,
                                 0,
                                 0};
    body.insert(body.end(), data.begin(), data.end());
    return body;
}

struct Case {
    const char* what;
    std::vector<uint8_t> data;
    uint32_t frames;
    uint32_t rate;
};

std::vector<Case> cases() {
    std::vector<uint8_t> stereo16;
    for (int i = 0; i < 100; ++i) stereo16.insert(stereo16.end(), {0x00, 0x40, 0x00, 0x40});
    // Type 8: 20000 Hz stereo time constant, so 10000 frames a second of 2-byte frames.
    uint16_t tc16 = 65536 - 256000000 / 20000;
    // `n` blocks of 1 ms each, at 10000 and 5000 Hz in turn: a change of rate at every block.
    auto rate_changes = [](int n) {
        Blocks b;
        for (int i = 0; i < n; ++i) i % 2 ? b.sound(56, 5) : b.sound(k10k, 10);
        return b.end().bytes;
    };
    return {
        {"sound", Blocks().sound(k10k, 100).end().bytes, 100, 10000},
        {"sound and more of it",
         Blocks().sound(k10k, 100).block(2, std::vector<uint8_t>(50, 90)).end().bytes, 150, 10000},
        {"silence", Blocks().silence(k10k, 99).end().bytes, 100, 10000},
        {"marker and text play nothing",
         Blocks().block(4, {1, 0}).block(5, {'h', 'i', 0}).sound(k10k, 100).end().bytes, 100,
         10000},
        {"repeat count 2 plays three times",
         Blocks().repeat(2).sound(k10k, 100).repeat_end().end().bytes, 300, 10000},
        {"repeat end without start", Blocks().sound(k10k, 100).repeat_end().end().bytes, 100,
         10000},
        {"extended stereo before a sound",
         Blocks()
             .block(8, {static_cast<uint8_t>(tc16), static_cast<uint8_t>(tc16 >> 8), 0, 1})
             .sound(0, 200)
             .end()
             .bytes,
         100, 10000},
        {"type 9 16-bit stereo", Blocks().block(9, type9(11025, 16, 2, 4, stereo16)).end().bytes,
         100, 11025},
        {"type 9 8-bit mono",
         Blocks().block(9, type9(8000, 8, 1, 0, std::vector<uint8_t>(80, 128))).end().bytes, 80,
         8000},
        {"type 9 unknown codec keeps its time",
         Blocks().block(9, type9(8000, 8, 1, 6, std::vector<uint8_t>(80, 1))).end().bytes, 80,
         8000},
        {"packed 4-bit keeps its time",
         Blocks()
             .block(1,
                    [] {
                        std::vector<uint8_t> b = {k10k, 1};
                        b.insert(b.end(), 51, 7);
                        return b;
                    }())
             .end()
             .bytes,
         101, 10000},
        {"unknown type skipped by its length",
         Blocks().block(0x42, std::vector<uint8_t>(33, 0)).sound(k10k, 100).end().bytes, 100,
         10000},
        {"block past the data stops there",
         Blocks().sound(k10k, 100).raw({1, 0xE8, 0x03, 0, k10k, 0, 1, 2, 3}).bytes, 100, 10000},
        {"block header past the data", Blocks().sound(k10k, 100).raw({1, 0x10}).bytes, 100, 10000},
        {"no end block", Blocks().sound(k10k, 100).bytes, 100, 10000},
        {"nothing at all", {}, 0, 0},
        {"end block only", Blocks().end().bytes, 0, 0},
        {"blocks too short for their fields",
         Blocks().block(1, {k10k}).block(3, {1}).block(8, {1}).block(9, {1, 2}).end().bytes, 0, 0},
        {"rate out of range",
         Blocks().block(9, type9(5, 8, 1, 0, std::vector<uint8_t>(80, 1))).end().bytes, 0, 0},
        {"rate above the highest",
         Blocks()
             .block(9, type9(48001, 8, 1, 0, std::vector<uint8_t>(80, 1)))
             .silence(255, 99)
             .end()
             .bytes,
         0, 0},
        {"the highest rate",
         Blocks().block(9, type9(48000, 8, 1, 0, std::vector<uint8_t>(80, 1))).end().bytes, 80,
         48000},
        // The limits of a voice: it ends with the frame that reaches 30 s, and at its 256th
        // change of rate, having played 256 runs of a rate each.
        {"40 s at 1000 Hz is cut at 30 s",
         Blocks().block(9, type9(1000, 8, 1, 0, std::vector<uint8_t>(40000, 200))).end().bytes,
         30001, 1000},
        {"256 runs of a rate play whole", rate_changes(256), 2560, 10000},
        {"the 256th change of rate ends the voice", rate_changes(300), 2560, 10000},
    };
}

class Card : public Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        image = far_copy(host::sound_card::driver_image());
        call(5, &status);
    }
    // Uninstalled as the game does before it ends: no voice is left holding this test's status
    // word for the next test's machine to clear.
    void TearDown() override { call(9); }
    uint16_t call(uint16_t function, void* data = nullptr, uint16_t ax = 0) {
        host::Registers r;
        r.bx = function;
        r.ax = ax;
        r.far_data = data;
        host::far_call(image, r);
        return r.ax;
    }
    uint8_t* image = nullptr;
    std::atomic<uint16_t> status{0};
};

TEST_F(Card, EveryBlockKindPlaysForItsLengthAndTheWordEndsAtZero) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        configure();
        call(5, &status);
        uint8_t* data = far_copy(c.data);
        status = 7;
        int64_t before = host::backend().now_us();
        call(6, data);
        EXPECT_EQ(status.load(), 0);
        std::vector<std::string> lines = log();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0],
                  "0 voice start " + std::to_string(c.frames) + " " + std::to_string(c.rate));
        // The clock ran through the voice: its length at the stream's rate, to the microsecond.
        double seconds = c.rate ? static_cast<double>(c.frames) / c.rate : 0;
        EXPECT_NEAR(host::backend().now_us() - before, seconds * 1e6, 25);
        EXPECT_EQ(lines[1], std::to_string(host::backend().now_us() / 1000) + " voice end");
        host::far_free(data);
    }
}

TEST_F(Card, WalkerDecodesAndMixesChannels) {
    // 16-bit stereo: left +0.5, right -0.25 gives 0.125; 8-bit: 192 gives +0.5.
    std::vector<uint8_t> frames;
    for (int i = 0; i < 4; ++i) frames.insert(frames.end(), {0x00, 0x40, 0x00, 0xE0});
    std::vector<uint8_t> data =
        Blocks().block(9, type9(8000, 16, 2, 4, frames)).sound(k10k, 2, 192).end().bytes;
    host::voc::Sound s = host::voc::walk(data.data(), data.size());
    ASSERT_EQ(s.runs.size(), 2u);
    EXPECT_EQ(s.runs[0].rate, 8000u);
    ASSERT_EQ(s.runs[0].samples.size(), 4u);
    EXPECT_FLOAT_EQ(s.runs[0].samples[0], 0.125f);
    EXPECT_EQ(s.runs[1].rate, 10000u);
    EXPECT_FLOAT_EQ(s.runs[1].samples[1], 0.5f);
    EXPECT_EQ(s.stopped, "");
}

TEST_F(Card, NeverReadsPastTheFarBlock) {
    // A sound block cut off mid-way, at the very end of its far block: the walk stops before it.
    std::vector<uint8_t> bytes = Blocks().sound(k10k, 100).bytes;
    bytes.resize(bytes.size() - 1);
    uint8_t* data = far_copy(bytes);
    call(6, data);
    EXPECT_EQ(status.load(), 0);
    EXPECT_EQ(log()[0], "0 voice start 0 0");
    // Memory that is no far block at all plays nothing.
    uint8_t stack_data[8] = {1, 4, 0, 0, k10k, 0, 1, 2};
    call(6, stack_data);
    EXPECT_EQ(status.load(), 0);
    host::far_free(data);
}

TEST_F(Card, EndlessRepeatIsCappedAndAnEmptyOneEndsAtOnce) {
    uint8_t* data = far_copy(Blocks().repeat(0xFFFF).sound(k10k, 1000).repeat_end().end().bytes);
    call(6, data);
    EXPECT_EQ(status.load(), 0);
    EXPECT_EQ(log()[0], "0 voice start 300000 10000");  // 30 s
    EXPECT_EQ(host::backend().now_us(), 30000000);

    configure();
    call(5, &status);
    uint8_t* empty = far_copy(Blocks().repeat(0xFFFF).block(4, {1, 0}).repeat_end().end().bytes);
    call(6, empty);
    EXPECT_EQ(status.load(), 0);
    EXPECT_EQ(log()[0], "0 voice start 0 0");
    host::far_free(data);
    host::far_free(empty);
}

TEST_F(Card, ForeignOrShortImagesAnswerNothing) {
    std::vector<uint8_t> foreign(64, 0x90);
    std::vector<uint8_t> short_image = host::sound_card::driver_image();
    short_image.resize(8);
    for (uint8_t* entry :
         {far_copy(foreign), far_copy(short_image), static_cast<uint8_t*>(nullptr)}) {
        host::Registers r;
        r.bx = 3;
        host::far_call(entry, r);
        EXPECT_EQ(r.ax, 0xFFFF);
        host::far_free(entry);
    }
    EXPECT_EQ(call(0), 0x0100);  // ours: version 1.0
    EXPECT_EQ(call(3), 0);
    EXPECT_EQ(call(99), 0xFFFF);
}

// The audio side, as the SDL back end drives it: the word goes to 0 from render().
class Stream : public ::testing::Test {
protected:
    void SetUp() override {
        host::Options o;
        o.headless = true;
        host::configure(o);
    }
    std::shared_ptr<host::audio::Voice> voice(size_t frames,
                                              std::vector<host::audio::Voice::Loop> loops = {}) {
        auto v = std::make_shared<host::audio::Voice>();
        v->samples.assign(frames, 1000);
        v->loops = std::move(loops);
        v->status = &status;
        return v;
    }
    // Frames rendered until the word reads 0 (at most `limit`).
    int64_t until_ended(int64_t limit = 1000000) {
        int16_t buf[1];
        int64_t n = 0;
        while (status != 0 && n < limit) {
            host::audio::render(buf, 1);
            ++n;
        }
        return n;
    }
    std::atomic<uint16_t> status{0};
};

TEST_F(Stream, WordFollowsTheVoiceThroughReplaceStopPauseAndBreak) {
    using namespace host::audio;
    play_voice(0, voice(480));
    EXPECT_EQ(status.load(), 1);
    EXPECT_EQ(until_ended(), 480);

    // A voice replaced while it plays, the new one starting later (the SDL back end's latency):
    // the first ends in between, yet the word stays 1 until the second one has ended.
    play_voice(rendered_frames(), voice(100));
    int16_t buf[50];
    render(buf, 50);
    play_voice(rendered_frames() + 100, voice(200));
    EXPECT_EQ(until_ended(), 300);

    play_voice(rendered_frames(), voice(1000));
    render(buf, 50);
    stop_voice();
    EXPECT_EQ(status.load(), 0);
    EXPECT_FALSE(voice_active());

    // Paused, it holds its place.
    play_voice(rendered_frames(), voice(300));
    render(buf, 50);
    pause_voice(true);
    for (int i = 0; i < 10; ++i) render(buf, 50);
    EXPECT_EQ(status.load(), 1);
    pause_voice(false);
    EXPECT_EQ(until_ended(), 250);

    // Loop of 4 iterations of 100 frames from 50, then a tail of 50: broken off during the
    // second iteration, it finishes that one and goes on to the tail.
    play_voice(rendered_frames(), voice(500, {{50, 100, 450}}));
    for (int i = 0; i < 4; ++i) render(buf, 50);  // at frame 200: in the second iteration
    break_voice_loop();
    EXPECT_EQ(until_ended(), 50 + 50);

    // Empty voice: ended at its first frame.
    play_voice(rendered_frames(), voice(0));
    EXPECT_EQ(until_ended(), 1);
}

TEST_F(Card, BreakAndPauseThroughTheDriver) {
    uint8_t* data = far_copy(Blocks().repeat(3).sound(k10k, 100).repeat_end().end().bytes);
    host::sound_card::Prepared p = host::sound_card::prepare(data, host::far_extent(data));
    ASSERT_EQ(p.voice->loops.size(), 1u);
    EXPECT_EQ(p.voice->loops[0].start, 0);
    EXPECT_EQ(p.voice->loops[0].period, 480);
    EXPECT_EQ(p.voice->loops[0].end, 1920);
    EXPECT_EQ(call(10), 0);
    EXPECT_EQ(call(11), 0);
    EXPECT_EQ(call(12), 0);
    EXPECT_EQ(call(8), 0);
    EXPECT_EQ(call(9), 0);
    host::far_free(data);
}

}  // namespace

// The card keeps the voices it made ready, by their data: the same buffer plays the same voice
// again, and a buffer whose bytes have changed since plays what it holds now.
TEST_F(Card, AVoicePlayedAgainFollowsItsDataAsItIsNow) {
    std::vector<uint8_t> bytes = Blocks().sound(211, 1000).end().bytes;
    uint8_t* data = far_copy(bytes);
    call(6, data);
    call(6, data);
    data[2] = 0;  // the block's length goes from 0x3EA to 0xEA: 232 samples after rate and pack
    call(6, data);
    std::vector<std::string> lines = log();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].substr(lines[0].find(' ')), " voice start 1000 22222");
    EXPECT_EQ(lines[2].substr(lines[2].find(' ')), " voice start 1000 22222");
    EXPECT_EQ(lines[4].substr(lines[4].find(' ')), " voice start 232 22222");
    host::far_free(data);
}
