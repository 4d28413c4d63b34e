// SPDX-License-Identifier: MIT
// The int 33h mouse driver: its services as a program sees them, and input as the back ends
// deliver it.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "headless.h"
#include "host/backend.h"
#include "host/host.h"
#include "host/mouse_driver.h"

namespace {

namespace driver = host::mouse_driver;
using mouse_test::start_headless;

using mouse_test::int33;

// Service 20 with a routine's far address; returns what came back.
host::Registers exchange(uint16_t mask, void (*routine)()) {
    return mouse_test::exchange(mask, routine ? host::far_proc(routine) : 0);
}

std::vector<host::Registers> calls;
void record() {
    calls.push_back(host::handler_registers());
}

class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        start_headless();
        calls.clear();
    }
};

TEST_F(Driver, ResetReportsTwoButtonsAndStartsHiddenInTheCentre) {
    driver::moved(10, 20);
    int33(1);
    exchange(0x7F, record);

    const host::Registers r = int33(0);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    const driver::Pointer p = driver::pointer();
    EXPECT_FALSE(p.shown);
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 240);
    EXPECT_EQ(p.hot_x, 0);
    EXPECT_EQ(p.hot_y, 0);
    // The default arrow: its tip is drawn, the far corner shows the screen.
    EXPECT_EQ(p.screen_mask[0] & 0x8000, 0);
    EXPECT_EQ(p.screen_mask[15] & 1, 1);
    // The reset removed the handler and left full ranges.
    EXPECT_EQ(exchange(0, nullptr).cx, 0);
    int33(4, 0, 700, 500);
    EXPECT_EQ(int33(3).cx, 639);
    EXPECT_EQ(int33(3).dx, 479);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Driver, WithoutAMouseNothingAnswersAndInputIsIgnored) {
    start_headless("", 0, /*no_mouse=*/true);
    EXPECT_EQ(int33(0).ax, 0);
    const host::Registers r = int33(36, 0x1111, 0x2222, 0x3333);
    EXPECT_EQ(r.bx, 0x1111);
    EXPECT_EQ(r.cx, 0x2222);
    int33(1);
    driver::pressed(0, 5, 5);
    EXPECT_FALSE(driver::press_pending(0));
    EXPECT_FALSE(driver::pointer().shown);
    EXPECT_EQ(driver::service_calls(1), 1u);
}

TEST_F(Driver, ShowCounterNeedsAShowForEveryHideAndStopsAtShown) {
    int33(2);  // counter -2
    int33(1);
    EXPECT_FALSE(driver::pointer().shown);
    int33(1);
    EXPECT_TRUE(driver::pointer().shown);
    int33(1);  // stays at 0: one hide hides again
    int33(2);
    EXPECT_FALSE(driver::pointer().shown);
}

TEST_F(Driver, GenerationMovesWithWhatAPresentShows) {
    uint64_t g = driver::generation();
    driver::moved(100, 100);  // hidden: nothing to show
    EXPECT_EQ(driver::generation(), g);
    int33(1);
    EXPECT_NE(driver::generation(), g);
    g = driver::generation();
    driver::moved(101, 100);
    EXPECT_NE(driver::generation(), g);
    g = driver::generation();
    driver::moved(101, 100);  // no change
    EXPECT_EQ(driver::generation(), g);
    int33(2);
    EXPECT_NE(driver::generation(), g);
}

TEST_F(Driver, PositionsAreClampedToTheRanges) {
    int33(7, 0, 600, 100);  // minimum above maximum: swapped
    int33(8, 0, 50, 60);
    EXPECT_EQ(int33(3).cx, 320);  // inside 100..600
    EXPECT_EQ(int33(3).dx, 60);   // clamped at once
    struct Case {
        int x, y, want_x, want_y;
    };
    for (const Case c : {Case{0, 0, 100, 50}, Case{639, 479, 600, 60}, Case{200, 55, 200, 55},
                         Case{-5, -5, 100, 50}}) {
        driver::moved(c.x, c.y);
        EXPECT_EQ(int33(3).cx, c.want_x) << c.x;
        EXPECT_EQ(int33(3).dx, c.want_y) << c.y;
        int33(4, 0, uint16_t(c.x), uint16_t(c.y));
        EXPECT_EQ(int33(3).cx, c.want_x) << c.x;
        EXPECT_EQ(int33(3).dx, c.want_y) << c.y;
    }
}

// Services 5 and 6 for every button: the count since the last call, at the last one's position.
TEST_F(Driver, PressAndReleaseCountsPerButton) {
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        driver::pressed(b, 10, 20);
        driver::released(b, 11, 21);
        driver::pressed(b, 30, 40);
        driver::released(b, 31, 41);
        driver::pressed(b, 50, 60);  // still down

        host::Registers r = int33(5, uint16_t(b));
        EXPECT_EQ(r.ax, 1 << b);
        EXPECT_EQ(r.bx, 3);
        EXPECT_EQ(r.cx, 50);
        EXPECT_EQ(r.dx, 60);
        r = int33(6, uint16_t(b));
        EXPECT_EQ(r.bx, 2);
        EXPECT_EQ(r.cx, 31);
        EXPECT_EQ(r.dx, 41);
        // The other buttons saw nothing.
        EXPECT_FALSE(driver::press_pending((b + 1) % 3));

        driver::released(b, 70, 80);
        driver::moved(90, 100);
        EXPECT_EQ(int33(6, uint16_t(b)).bx, 1);
        EXPECT_FALSE(driver::press_pending(b));
    }
}

TEST_F(Driver, APressOfAButtonAlreadyDownIsNotCounted) {
    driver::pressed(0, 10, 10);
    driver::pressed(0, 20, 20);
    const host::Registers r = int33(5, 0);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 10);
    EXPECT_EQ(int33(3).cx, 20);
}

// With nothing to report, service 5 lets the back end idle once: the headless clock runs to the
// next scripted event, which is then reported.
TEST_F(Driver, AnEmptyButtonQueryIdlesUntilTheNextScriptedEvent) {
    start_headless("1000 click 70 80\n2500 move 5 6\n9000 wait\n");
    // The first query answers at once; a second one with the program quiet in between idles.
    host::Registers r = int33(5, 0);
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ(host::backend().now_us(), 0);
    r = int33(5, 0);
    EXPECT_EQ(host::backend().now_us(), 1000000);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 70);
    EXPECT_EQ(r.dx, 80);

    // A release is pending: no idle, the clock stays.
    r = int33(6, 0);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(host::backend().now_us(), 1000000);

    // Input was taken: the next empty query answers at once, the one after it idles.
    r = int33(5, 0);
    EXPECT_EQ(host::backend().now_us(), 1000000);
    r = int33(5, 0);
    EXPECT_EQ(host::backend().now_us(), 2500000);
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ(r.cx, 5);  // no press: the current position
    EXPECT_EQ(r.dx, 6);
}

TEST_F(Driver, AButtonIndexOutOfRangeReportsNothing) {
    start_headless("10 wait\n");
    driver::pressed(0, 10, 10);
    const host::Registers r = int33(5, 3);
    EXPECT_EQ(r.ax, 1);
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ(r.cx, 10);
    driver::pressed(7, 1, 1);
    driver::released(-1, 1, 1);
    EXPECT_EQ(int33(5, 0).bx, 1);
}

TEST_F(Driver, MotionCountersInMickeys) {
    driver::moved(336, 248);  // 16 and 8 pixels from the centre
    host::Registers r = int33(11);
    EXPECT_EQ(r.cx, 16);
    EXPECT_EQ(r.dx, 16);
    r = int33(11);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 0);

    driver::moved(326, 238);  // back 10 pixels each way
    r = int33(11);
    EXPECT_EQ(int16_t(r.cx), -10);
    EXPECT_EQ(int16_t(r.dx), -20);

    // 4 mickeys per 8 pixels: half a mickey a pixel, the halves add up.
    int33(15, 0, 4, 4);
    driver::moved(327, 239);
    driver::moved(328, 240);
    driver::moved(329, 241);
    r = int33(11);
    EXPECT_EQ(r.cx, 1);
    EXPECT_EQ(r.dx, 1);
    // Motion beyond the range still counts, as the mouse moved.
    int33(15, 0, 8, 8);
    int33(7, 0, 0, 330);
    driver::moved(349, 241);
    EXPECT_EQ(int33(11).cx, 20);  // and the half left over still waits
    EXPECT_EQ(int33(3).cx, 330);
}

TEST_F(Driver, GraphicsCursorFromTheCallersWords) {
    int33(1);
    uint16_t words[32];
    for (int i = 0; i < 32; ++i) words[i] = uint16_t(0x0101 * i);
    const uint64_t g = driver::generation();
    host::Registers r;
    r.ax = 9;
    r.bx = 7;
    r.cx = 3;
    r.far_data = words;
    host::int33(r);
    driver::Pointer p = driver::pointer();
    EXPECT_NE(driver::generation(), g);
    EXPECT_EQ(p.hot_x, 7);
    EXPECT_EQ(p.hot_y, 3);
    EXPECT_EQ(std::memcmp(p.screen_mask, words, 32), 0);
    EXPECT_EQ(std::memcmp(p.cursor_mask, words + 16, 32), 0);

    // No image: the shape stays. A far block too short for the 32 words: refused.
    r.bx = 1;
    r.far_data = nullptr;
    host::int33(r);
    void* block = host::far_alloc(40);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAA, 40);
    r.far_data = block;
    host::int33(r);
    p = driver::pointer();
    EXPECT_EQ(p.hot_x, 1);
    EXPECT_EQ(std::memcmp(p.screen_mask, words, 32), 0);
    host::far_free(block);
}

TEST_F(Driver, HandlerExchangeReturnsThePreviousOne) {
    host::Registers r = exchange(0x0A, record);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.es, 0);
    EXPECT_EQ(r.dx, 0);
    const uint32_t address = host::far_proc(record);
    r = exchange(0, nullptr);
    EXPECT_EQ(r.cx, 0x0A);
    EXPECT_EQ((uint32_t(r.es) << 16) | r.dx, address);
}

// The handler hears of the events its mask asks for, with the driver's registers; AX holds
// only the asked-for bits.
TEST_F(Driver, HandlerIsCalledForTheEventsInItsMask) {
    struct Case {
        uint16_t mask;
        std::vector<uint16_t> conditions;
    };
    for (const Case& c : {Case{0x7F, {1, 3, 4, 8, 16, 32, 64}}, Case{0x08, {8}}, Case{0x01, {1, 1}},
                          Case{0x06, {2, 4}}}) {
        SCOPED_TRACE(c.mask);
        start_headless();
        calls.clear();
        exchange(c.mask, record);
        driver::moved(330, 240);
        driver::pressed(0, 340, 240);  // moved and pressed in one
        driver::released(0, 340, 240);
        driver::pressed(1, 340, 240);
        driver::released(1, 340, 240);
        driver::pressed(2, 340, 240);
        driver::released(2, 340, 240);
        ASSERT_EQ(calls.size(), c.conditions.size());
        for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].ax, c.conditions[i]) << i;
    }
}

TEST_F(Driver, HandlerRegistersDescribeTheEvent) {
    exchange(0x7F, record);
    driver::moved(328, 244);
    driver::pressed(1, 328, 244);
    ASSERT_EQ(calls.size(), 2u);
    const host::Registers& r = calls[1];
    EXPECT_EQ(r.ax, 8);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(r.cx, 328);
    EXPECT_EQ(r.dx, 244);
    EXPECT_EQ(r.di, 8);  // horizontal mickeys
    EXPECT_EQ(r.si, 8);  // vertical: 4 pixels at 16 per 8
}

TEST_F(Driver, AnAddressNoRoutineWasGivenIsNeverCalled) {
    host::Registers r;
    r.ax = 20;
    r.cx = 0x7F;
    r.es = 0x1234;
    r.dx = 0x5678;
    host::int33(r);
    driver::pressed(0, 1, 1);  // must not jump anywhere
    EXPECT_TRUE(driver::press_pending(0));
}

TEST_F(Driver, VersionTypeAndInterrupt) {
    const host::Registers r = int33(36);
    EXPECT_EQ(r.bx >> 8, 8);
    EXPECT_EQ(r.bx & 0xFF, 20);
    EXPECT_EQ(r.cx >> 8, 4);
    EXPECT_EQ(r.cx & 0xFF, 12);
}

TEST_F(Driver, UnknownServicesLeaveTheRegistersAlone) {
    for (uint16_t service : {12, 16, 21, 37, 0x4D, 0xFFFF}) {
        const host::Registers r = int33(service, 1, 2, 3);
        EXPECT_EQ(r.ax, service);
        EXPECT_EQ(r.bx, 1);
        EXPECT_EQ(r.cx, 2);
        EXPECT_EQ(r.dx, 3);
    }
}

}  // namespace
