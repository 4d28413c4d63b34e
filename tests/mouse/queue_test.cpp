// SPDX-License-Identifier: MIT
// class Mouse's event queue: the driver's handler filling the ring through MouseHandler and
// Save, GetEvent taking events out, and the runs of quick presses.
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "CUTIL/MOUSE.H"
#include "host/backend.h"
#include "host/host.h"
#include "host/keyboard_buffer.h"
#include "host/mouse_driver.h"
#include "mouse_fixture.h"

namespace {

namespace driver = host::mouse_driver;

constexpr long kTenOClock = 10 * 3600;

class Queue : public mouse_test::MouseTest {
protected:
    // The handler for every event kind, enabled, at 10:00 in the morning unless said otherwise.
    void start(uint16_t mask = 0x7F, long clock = kTenOClock) {
        restart("", clock);
        mouse.InstallHandler(mask, MouseHandler);
        mouse.Enable();
    }

    // Lets the virtual clock run to `ms` since the start.
    static void at(int64_t ms) { host::delay(unsigned(ms - host::backend().now_us() / 1000)); }

    static void click(int button, int x = 100, int y = 100) {
        driver::pressed(button, x, y);
        driver::released(button, x, y);
    }

    // Takes every queued event; the x of each.
    static std::vector<int> drain() {
        std::vector<int> xs;
        for (;;) {
            mouse.GetEvent();
            if (mouse.Pressed(0) == 0 && mouse.xCount() == 0 && mouse.yCount() == 0 &&
                mouse.Released(0) == 0 && mouse.Pressed(1) == 0 && mouse.Released(1) == 0 &&
                mouse.Pressed(2) == 0 && mouse.Released(2) == 0)
                break;
            xs.push_back(mouse.xPos());
        }
        return xs;
    }
};

// The ring holds seven events; the eighth is dropped, and once one is taken there is room again.
TEST_F(Queue, SevenEventsFitAndTheEighthIsDropped) {
    start(0x01);
    for (int i = 1; i <= 8; ++i) driver::moved(320 + i, 240);
    mouse.GetEvent();
    EXPECT_EQ(mouse.xPos(), 321);
    driver::moved(329, 240);
    EXPECT_EQ(drain(), (std::vector<int>{322, 323, 324, 325, 326, 327, 329}));
}

TEST_F(Queue, AnEmptyRingClearsTheEventAndKeepsThePosition) {
    start();
    driver::pressed(0, 330, 250);
    mouse.GetEvent();
    EXPECT_EQ(mouse.Pressed(0), 2);
    EXPECT_EQ(mouse.xCount(), 10);
    EXPECT_EQ(mouse.yCount(), 20);

    mouse.GetEvent();
    EXPECT_EQ(mouse.Pressed(0), 0);
    EXPECT_EQ(mouse.xCount(), 0);
    EXPECT_EQ(mouse.yCount(), 0);
    EXPECT_EQ(mouse.xPos(), 330);
    EXPECT_EQ(mouse.yPos(), 250);
    EXPECT_EQ(mouse.Button(), 1);
    EXPECT_EQ(mouse.LB_Dn(), 1);
}

// With a handler installed, Pressed and Released describe the event taken and never ask the
// driver.
TEST_F(Queue, PressedAndReleasedDescribeTheEventTaken) {
    start();
    driver::pressed(1, 320, 240);
    driver::released(1, 320, 240);
    mouse.GetEvent();
    EXPECT_EQ(mouse.Pressed(1), 8);
    EXPECT_EQ(mouse.Released(1), 0);
    EXPECT_EQ(mouse.Pressed(0), 0);
    mouse.GetEvent();
    EXPECT_EQ(mouse.Released(1), 16);
    EXPECT_EQ(mouse.Pressed(1), 0);
    EXPECT_EQ(driver::service_calls(5) + driver::service_calls(6), 0u);
}

TEST_F(Queue, TheHandlerHearsOnlyTheEventsInItsMask) {
    start(0x08);  // right presses
    driver::moved(330, 240);
    click(0, 340, 240);
    click(1, 350, 240);  // moved too, but only the press was asked for
    click(2, 360, 240);
    mouse.GetEvent();
    EXPECT_EQ(mouse.Pressed(1), 8);
    EXPECT_EQ(mouse.xPos(), 350);
    EXPECT_EQ(drain(), std::vector<int>{});
}

struct ClickRun {
    const char* name;
    uint16_t threshold;
    std::vector<int> gaps;  // ms between one left press and the next
    int count;              // MultiClick(0) after taking them all
};

// A case shows in the test's listing by its name, not by its bytes (pointers that change from
// build to build).
void PrintTo(const ClickRun& c, std::ostream* out) {
    *out << c.name;
}

class ClickRuns : public Queue, public ::testing::WithParamInterface<ClickRun> {};

TEST_P(ClickRuns, CountQuickPresses) {
    const ClickRun& run = GetParam();
    start();
    mouse.SetClickThreshold(run.threshold);
    int64_t t = 1000;
    at(t);
    click(0);
    for (int gap : run.gaps) {
        at(t += gap);
        click(0);
    }
    drain();
    EXPECT_EQ(mouse.MultiClick(0), run.count);
    EXPECT_EQ(mouse.DoubleClick(0), run.count == 2 ? 1 : 0);
    EXPECT_EQ(mouse.MultiClick(1), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, ClickRuns,
    ::testing::Values(ClickRun{"single", 250, {}, 1}, ClickRun{"double", 250, {200}, 2},
                      ClickRun{"triple", 250, {200, 200}, 3},
                      ClickRun{"just_inside", 250, {249}, 2},
                      ClickRun{"exactly_the_threshold_starts_anew", 250, {250}, 1},
                      ClickRun{"slow_then_quick", 250, {600, 100}, 2},
                      ClickRun{"longer_threshold", 500, {400, 450}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Each button keeps its own run; a press of another button does not break it.
TEST_F(Queue, EachButtonHasItsOwnRun) {
    start();
    at(1000);
    click(0);
    at(1100);
    click(1);
    at(1200);
    click(0);
    at(1300);
    click(2);
    drain();
    EXPECT_EQ(mouse.MultiClick(0), 2);
    EXPECT_EQ(mouse.DoubleClick(0), 1);
    EXPECT_EQ(mouse.MultiClick(1), 1);
    EXPECT_EQ(mouse.MultiClick(2), 1);
    mouse.ClearClick(0);
    EXPECT_EQ(mouse.MultiClick(0), 0);
    // Out of range: no counter to read or clear.
    EXPECT_EQ(mouse.MultiClick(3), 0);
    EXPECT_EQ(mouse.DoubleClick(-1), 0);
    mouse.ClearClick(7);
}

// A press just after midnight follows one just before it: the difference is negative and the run
// goes on.
TEST_F(Queue, ARunGoesOnAcrossMidnight) {
    start(0x02, 86400 * 3 - 1);
    at(900);  // 23:59:59.90
    click(0);
    at(1100);  // 00:00:00.10
    click(0);
    drain();
    EXPECT_EQ(mouse.MultiClick(0), 2);
}

// A press stamped at exactly midnight looks like no press at all to the click counter.
TEST_F(Queue, APressAtMidnightIsNotCounted) {
    start(0x02, 86400);
    click(0);
    mouse.GetEvent();
    EXPECT_EQ(mouse.Pressed(0), 2);
    EXPECT_EQ(mouse.MultiClick(0), 0);
}

// A press's button byte carries the keyboard state: bit 3 for either Shift, then right Shift,
// left Shift, Ctrl and Alt in bits 4 to 7. Releases carry the buttons only.
TEST_F(Queue, APressCarriesTheShiftState) {
    struct Case {
        uint8_t flags;
        uint8_t button;
    };
    for (const Case c : {Case{0x00, 0x01}, Case{0x01, 0x19}, Case{0x02, 0x29}, Case{0x03, 0x39},
                         Case{0x04, 0x41}, Case{0x08, 0x81}, Case{0x40, 0x01}}) {
        SCOPED_TRACE(int(c.flags));
        start();
        host::keyboard::set_shift_flags(c.flags);
        click(0);
        mouse.GetEvent();
        EXPECT_EQ(mouse.Button(), c.button);
        mouse.GetEvent();
        EXPECT_EQ(mouse.Released(0), 4);
        EXPECT_EQ(mouse.Button(), 0);
    }
}

TEST_F(Queue, ShiftFromTheScriptReachesAPress) {
    restart("500 shift 1\n600 down 10 10\n700 wait\n", kTenOClock);
    mouse.InstallHandler(0x02, MouseHandler);
    mouse.Enable();
    host::delay(650);
    mouse.GetEvent();
    EXPECT_EQ(mouse.Pressed(0), 2);
    EXPECT_EQ(mouse.Button(), 0x29);
}

// Disable removes the handler, empties the ring and zeroes the counts; Enable installs the same
// handler with the same mask again.
TEST_F(Queue, DisableAndEnableInstallTheSameHandlerAfresh) {
    start(0x02);
    at(1000);
    click(0);
    at(1100);
    click(0);
    mouse.GetEvent();
    mouse.GetEvent();
    ASSERT_EQ(mouse.MultiClick(0), 2);
    at(1200);
    click(0);  // queued, not taken

    mouse.Disable();
    host::Registers r;
    r.ax = 20;
    host::int33(r);  // what the driver has now (none), put back as it was
    EXPECT_EQ(r.cx, 0);
    host::int33(r);
    click(0, 50, 50);                   // nobody listens
    EXPECT_EQ(mouse.MultiClick(0), 0);  // disabled: 0 anyway

    mouse.Enable();
    EXPECT_EQ(mouse.MultiClick(0), 0);
    mouse.GetEvent();
    EXPECT_EQ(mouse.Pressed(0), 0);  // the ring was emptied
    r = host::Registers{};
    r.ax = 20;
    host::int33(r);
    EXPECT_EQ(r.cx, 0x02);
    EXPECT_EQ((uint32_t(r.es) << 16) | r.dx, host::far_proc(MouseHandler));
    host::int33(r);
    at(1300);
    click(0, 60, 60);
    mouse.GetEvent();
    EXPECT_EQ(mouse.xPos(), 60);
    EXPECT_EQ(mouse.MultiClick(0), 1);  // the run starts anew
}

// While disabled the handler keeps filling the ring; GetEvent waits for Enable.
TEST_F(Queue, EventsAreTakenOnlyWhileEnabled) {
    restart("", kTenOClock);
    mouse.InstallHandler(0x01, MouseHandler);
    driver::moved(400, 300);
    mouse.GetEvent();
    EXPECT_EQ(mouse.xPos(), 0);
    mouse.Enable();
    mouse.GetEvent();
    EXPECT_EQ(mouse.xPos(), 400);
}

TEST_F(Queue, ClearingDropsEverything) {
    start(0x01);
    driver::moved(400, 300);
    driver::moved(410, 300);
    mouse.ClearBuffer();
    EXPECT_EQ(drain(), std::vector<int>{});
    driver::moved(420, 300);
    mouse.GetEvent();
    mouse.ClearEvent();
    EXPECT_EQ(mouse.xPos(), 0);
    EXPECT_EQ(mouse.yPos(), 0);
    EXPECT_EQ(mouse.xCount(), 0);
    EXPECT_EQ(mouse.Button(), 0);
}

// Without the handler's registers in between, Save on its own: the fields go through unchanged.
TEST_F(Queue, SaveKeepsTheFieldsAsGiven) {
    start();
    mouse.Save(0x01, 0x04, -1, 479, -300, 7);
    mouse.GetEvent();
    EXPECT_EQ(mouse.xPos(), -1);
    EXPECT_EQ(mouse.yPos(), 479);
    EXPECT_EQ(mouse.xCount(), -300);
    EXPECT_EQ(mouse.yCount(), 7);
    EXPECT_EQ(mouse.CB_Dn(), 4);
}

}  // namespace
