// SPDX-License-Identifier: MIT
// The keyboard buffer, far memory, and the headless machine's clock, events and ends.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "host/backend.h"
#include "host/far_memory.h"
#include "host/host.h"
#include "host/keyboard_buffer.h"
#include "host/mouse_driver.h"
#include "host_test_support.h"
#include "tests/support/files.h"

namespace {

namespace keyboard = host::keyboard;

using test_support::slurp;

uint16_t int33(uint16_t service, uint16_t bx = 0) {
    host::Registers r;
    r.ax = service;
    r.bx = bx;
    host::int33(r);
    return r.bx;
}

// ---- Keyboard ---------------------------------------------------------------------------------

TEST(KeyboardBuffer, ExtendedKeyGivesZeroThenItsScanCode) {
    auto script = host_test::configure_headless();
    keyboard::push('a');
    keyboard::push_extended(59);  // F1
    keyboard::push(13);
    const int want[] = {'a', 0, 59, 13};
    for (int code : want) {
        ASSERT_TRUE(host::key_waiting()) << "before code " << code;
        EXPECT_EQ(host::read_key(), code);
    }
    EXPECT_TRUE(keyboard::empty());
}

TEST(KeyboardBuffer, HoldsFifteenKeysAndIgnoresNonCodes) {
    auto script = host_test::configure_headless();
    keyboard::push(0);
    keyboard::push(256);
    keyboard::push_extended(0);
    EXPECT_TRUE(keyboard::empty());
    for (int i = 1; i <= 20; ++i) keyboard::push(i);
    int count = 0;
    while (!keyboard::empty()) EXPECT_EQ(keyboard::pop(), ++count);
    EXPECT_EQ(count, 15);
    // Configuring again empties the buffer and the shift flags.
    keyboard::push(1);
    keyboard::set_shift_flags(2);
    script = host_test::configure_headless();
    EXPECT_TRUE(keyboard::empty());
    EXPECT_EQ(host::shift_flags(), 0);
}

// ---- Far memory -------------------------------------------------------------------------------

TEST(FarMemory, ExtentBoundsEveryAddressInABlock) {
    auto* a = static_cast<uint8_t*>(host::far_alloc(100));
    auto* b = static_cast<uint8_t*>(host::far_alloc(70000));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(host::far_extent(a), 100u);
    EXPECT_EQ(host::far_extent(a + 99), 1u);
    EXPECT_EQ(host::far_extent(a + 100), a + 100 == b ? 70000u : 0u);
    EXPECT_EQ(host::far_extent(b + 65536), 70000u - 65536u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a[i], 0) << "blocks start zeroed";
    int on_stack = 0;
    EXPECT_EQ(host::far_extent(&on_stack), 0u);
    EXPECT_EQ(host::far_extent(nullptr), 0u);

    host::far_free(a);
    EXPECT_EQ(host::far_extent(a + 10), 0u);
    host::far_free(a);          // twice: ignored
    host::far_free(&on_stack);  // never allocated: ignored
    host::far_free(nullptr);
    EXPECT_EQ(host::far_extent(b), 70000u);
    host::far_free(b);

    void* empty = host::far_alloc(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(host::far_extent(empty), 0u) << "a block of no bytes has nothing to read";
    host::far_free(empty);
}

void routine_a() {}
void routine_b() {}

TEST(FarMemory, FarProcAddressesAreStableAndResolve) {
    uint32_t a = host::far_proc(routine_a);
    uint32_t b = host::far_proc(routine_b);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(host::far_proc(routine_a), a);
    EXPECT_EQ(host::far_proc(nullptr), 0u);
    EXPECT_EQ(host::far_routine(a), &routine_a);
    EXPECT_EQ(host::far_routine(b), &routine_b);
    EXPECT_EQ(host::far_routine(0), nullptr);
    EXPECT_EQ(host::far_routine(a + 1), nullptr);
    EXPECT_EQ(host::far_routine(0xFFFF0010u), nullptr);
}

// ---- The headless clock -----------------------------------------------------------------------

TEST(HeadlessClock, DelayMovesTheVirtualClock) {
    auto script = host_test::configure_headless("", 3661);
    EXPECT_EQ(host::backend().now_us(), 0);
    host::delay(250);
    host::delay(1000);
    EXPECT_EQ(host::backend().now_us(), 1250000);
    EXPECT_EQ(host::time_seconds(), 3662);
    host::TimeOfDay t = host::time_of_day();
    EXPECT_EQ(t.hours, 1);
    EXPECT_EQ(t.minutes, 1);
    EXPECT_EQ(t.seconds, 2);
    EXPECT_EQ(t.hundredths, 25);
    host::delay(0);
    EXPECT_EQ(host::backend().now_us(), 1250000);

    // A new configure starts the clock again.
    script = host_test::configure_headless();
    EXPECT_EQ(host::backend().now_us(), 0);
    EXPECT_EQ(host::time_seconds(), 0);
}

TEST(HeadlessClock, WaitingForInputJumpsToTheNextEvent) {
    auto script = host_test::configure_headless("500 key 65\n900 key 0:72\n2000 wait\n3000 wait\n");
    EXPECT_EQ(host::read_key(), 65);
    EXPECT_EQ(host::backend().now_us(), 500000);
    // The program took a key since its last query: the poll answers at once, so that the key is
    // acted on before time moves on.
    EXPECT_FALSE(host::key_waiting());
    EXPECT_EQ(host::backend().now_us(), 500000);
    // Polled again with nothing done in between: the clock moves to the next event.
    EXPECT_TRUE(host::key_waiting());
    EXPECT_EQ(host::backend().now_us(), 900000);
    EXPECT_EQ(host::read_key(), 0);
    EXPECT_EQ(host::read_key(), 72);
    EXPECT_FALSE(host::key_waiting());
    EXPECT_EQ(host::backend().now_us(), 900000);
    // A quiet poll moves the clock, even to an event that brings nothing.
    EXPECT_FALSE(host::key_waiting());
    EXPECT_EQ(host::backend().now_us(), 2000000);
    // Drawing between two polls is doing something: the second poll answers at once too.
    host::video_memory()[0] = 1;
    host::video_changed();
    EXPECT_FALSE(host::key_waiting());
    EXPECT_EQ(host::backend().now_us(), 2000000);
    EXPECT_FALSE(host::key_waiting());
    EXPECT_EQ(host::backend().now_us(), 3000000);
}

struct Seen {
    int64_t us;
    uint16_t condition, x, y;
};
std::vector<Seen> seen;

void record_event() {
    const host::Registers& r = host::handler_registers();
    seen.push_back({host::backend().now_us(), r.ax, r.cx, r.dx});
}

TEST(HeadlessClock, EventsInsideADelayArriveInOrderAtTheirTimes) {
    auto script = host_test::configure_headless(
        "100 move 10 20\n"
        "200 click 30 40 1\n"
        "200 key 66\n"
        "300 shift 1\n"
        "1000 key 67\n"
        "1500 wait\n");
    seen.clear();
    host::Registers r;
    r.ax = 20;
    r.cx = 0x7F;  // every condition
    uint32_t address = host::far_proc(record_event);
    r.es = static_cast<uint16_t>(address >> 16);
    r.dx = static_cast<uint16_t>(address);
    host::int33(r);

    host::delay(1000);
    EXPECT_EQ(host::backend().now_us(), 1000000);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].us, 100000);
    EXPECT_EQ(seen[0].condition, 1);  // moved
    EXPECT_EQ(seen[0].x, 10);
    EXPECT_EQ(seen[0].y, 20);
    EXPECT_EQ(seen[1].us, 200000);
    EXPECT_EQ(seen[1].condition, 1 | 8);  // moved, right down
    EXPECT_EQ(seen[2].us, 200000);
    EXPECT_EQ(seen[2].condition, 16);  // right up
    EXPECT_EQ(host::shift_flags(), 2) << "Shift held is the left Shift key";
    // The event at the deadline itself has been delivered too.
    EXPECT_EQ(host::read_key(), 66);
    EXPECT_EQ(host::read_key(), 67);
    EXPECT_EQ(host::backend().now_us(), 1000000);
}

// Input that arrives during a pause is taken when the program's loop comes to the query for it,
// however many other queries come first: held input it asks for is not idle.
TEST(HeadlessClock, InputHeldFromAPauseIsTakenByTheLoopBeforeTimeMovesOn) {
    enum Kind { kKeys, kPresses, kReleases };
    // Asks for one kind; true when it took something.
    auto ask = [](Kind kind) {
        switch (kind) {
        case kKeys:
            if (!host::key_waiting()) return false;
            host::read_key();
            return true;
        case kPresses:
            return int33(5, 0) != 0;
        case kReleases:
            return int33(6, 0) != 0;
        }
        return false;
    };
    struct Case {
        const char* name;
        const char* during_pause;
        Kind loop[3];  // the kind held last, after two queries that find nothing
    };
    const Case cases[] = {
        {"a press", "300 down 5 5\n", {kKeys, kReleases, kPresses}},
        {"a release", "100 down 5 5\n300 up 5 5\n", {kKeys, kPresses, kReleases}},
        {"a key", "300 key 65\n", {kPresses, kReleases, kKeys}},
    };
    for (const Case& c : cases) {
        auto script = host_test::configure_headless("50 wait\n" + std::string(c.during_pause) +
                                                    "2000 wait\n");
        // The loop has run before: it asked for all three, and went idle until 50 ms.
        for (Kind k : c.loop) ask(k);
        ASSERT_EQ(host::backend().now_us(), 50000) << c.name;
        host::delay(450);
        int64_t taken_at = -1;
        for (int round = 0; round < 4 && taken_at < 0; ++round) {
            for (Kind k : c.loop) {
                if (ask(k) && k == c.loop[2]) taken_at = host::backend().now_us();
            }
        }
        EXPECT_EQ(taken_at, 500000) << c.name << " was taken late";
    }
}

TEST(HeadlessClock, HeldInputOfAKindNoLongerAskedForLetsTheClockMove) {
    // Releases were asked for once, long ago; the program now polls only the keyboard.
    auto script = host_test::configure_headless("100 click 5 5\n1000 key 65\n");
    int33(6, 0);
    host::delay(500);
    int polls = 0;
    while (!host::key_waiting() && polls < 100) ++polls;
    EXPECT_LT(polls, 100) << "the held release kept the clock still";
    EXPECT_EQ(host::backend().now_us(), 1000000);
    EXPECT_EQ(host::read_key(), 65);
}

// What the program reads, as the page asks it before it makes a tap a key: the kinds of input it
// asked for within its last few queries that found nothing.
TEST(HeadlessClock, KnowsWhichInputTheProgramStillReads) {
    namespace mouse = host::mouse_driver;
    auto script = host_test::configure_headless("100000 wait\n");
    // A pause before each query keeps the program busy: the clock never idles to the script's end.
    auto query = [](auto ask) {
        host::delay(1);
        ask();
    };
    EXPECT_FALSE(keyboard::asked());
    EXPECT_FALSE(mouse::buttons_asked());
    query([] { host::key_waiting(); });  // a title that waits for a key
    EXPECT_TRUE(keyboard::asked());
    EXPECT_FALSE(mouse::buttons_asked());
    query([] { int33(5, 0); });  // a board that takes presses too
    EXPECT_TRUE(keyboard::asked());
    EXPECT_TRUE(mouse::buttons_asked());
    for (int i = 0; i < 20; ++i) query([] { host::key_waiting(); });
    EXPECT_FALSE(mouse::buttons_asked()) << "presses asked for 20 queries ago are read no more";
    for (uint16_t service : {6, 3}) {
        query([service] { int33(service, 0); });
        EXPECT_TRUE(mouse::buttons_asked()) << "service " << service;
        for (int i = 0; i < 20; ++i) query([] { host::key_waiting(); });
        EXPECT_FALSE(mouse::buttons_asked()) << "service " << service << ", 20 queries later";
    }
    for (int i = 0; i < 20; ++i) query([] { int33(5, 0); });
    EXPECT_FALSE(keyboard::asked()) << "keys asked for 20 queries ago are read no more";
}

// ---- The ends of a run ------------------------------------------------------------------------

using ::testing::ExitedWithCode;

TEST(HeadlessEnd, UsedUpScriptEndsWithStatus90AndLogsEnd) {
    // The files are made here: the run ends without the destructors of its own scope.
    host_test::TempFile log("end.log");
    host_test::TempFile script("end.txt", "120 key 27\n");
    EXPECT_EXIT(
        {
            host_test::configure_headless_files(script.path(), log.path());
            host::read_key();
            host::delay(5);
            host::key_waiting();  // the program waited since its last query: answered at once
            host::key_waiting();
        },
        ExitedWithCode(90), "");
    EXPECT_EQ(slurp(log.path()), "125 end\n");
}

TEST(HeadlessEnd, ClickDeliveredDuringAPauseIsStillTakenBeforeTheEnd) {
    host_test::TempFile script("clicks.txt", "100 click 5 5\n200 click 6 6 1\n");
    EXPECT_EXIT(
        {
            host_test::configure_headless_files(script.path(), "");
            host::delay(500);
            host::key_waiting();  // the program waited since its last query: answered at once
            std::fprintf(stderr, "left presses %u\n", int33(5, 0));
            host::key_waiting();  // it took a press since: answered at once
            host::key_waiting();  // quiet, and the right click is never asked for: the end
            std::fprintf(stderr, "still running\n");
        },
        ExitedWithCode(90), "left presses 1\n$");
}

TEST(HeadlessEnd, ExitAndTerminateAreLoggedWithTheirStatus) {
    host_test::TempFile log("exit.log");
    struct Case {
        const char* how;
        int status;
    };
    for (Case c : {Case{"exit", 3}, Case{"terminate", 4}, Case{"exit", 0}}) {
        EXPECT_EXIT(
            {
                host_test::configure_headless_files("", log.path());
                host::delay(1234);
                if (std::string(c.how) == "exit") std::exit(c.status);
                host::terminate(c.status);
            },
            ExitedWithCode(c.status), "");
        EXPECT_EQ(slurp(log.path()), "1234 exit " + std::to_string(c.status) + "\n") << c.how;
    }
}

}  // namespace
