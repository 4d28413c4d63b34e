// SPDX-License-Identifier: MIT
// class Mouse over the driver: construction, guards, the pointer's visibility, polling and the
// hit tests against the stored position.
#include <gtest/gtest.h>

#include "CUTIL/MOUSE.H"
#include "host/host.h"
#include "host/mouse_driver.h"
#include "mouse_fixture.h"

namespace {

namespace driver = host::mouse_driver;
using mouse_test::MouseTest;

using mouse_test::exchange;

TEST_F(MouseTest, ConstructionFindsTheMouseDisabledAndHidden) {
    EXPECT_EQ(mouse.Exists(), 1);
    EXPECT_EQ(mouse.Buttons(), 2);
    EXPECT_EQ(mouse.Visible(), 0);
    EXPECT_EQ(calls(0), 1u);
    EXPECT_EQ(calls(20), 1u);
    EXPECT_EQ(calls(36), 1u);
    EXPECT_FALSE(driver::pointer().shown);
}

// The destructor's reset ends everything the object set up with the driver.
TEST_F(MouseTest, DestructorResetsTheDriver) {
    mouse.InstallHandler(0x7F, MouseHandler);
    mouse.Enable();
    mouse.Show();
    std::destroy_at(&mouse);
    EXPECT_EQ(calls(0), 2u);
    EXPECT_FALSE(driver::pointer().shown);
    EXPECT_EQ(exchange(0, 0).cx, 0);
    std::construct_at(&mouse);
}

// Until Enable, and after Disable, nothing but the range, ratio and threshold calls reaches the
// driver, and the queries answer 0.
TEST_F(MouseTest, WhileDisabledOnlyTheSettingsReachTheDriver) {
    restart("5000 wait\n");
    mouse.Enable();
    store_position(20, 30);
    mouse.Disable();
    driver::pressed(0, 25, 35);

    const unsigned long before[] = {calls(1), calls(2), calls(3), calls(4),
                                    calls(5), calls(6), calls(11)};
    EXPECT_EQ(mouse.Pressed(0), 0);
    EXPECT_EQ(mouse.Released(0), 0);
    EXPECT_EQ(mouse.InBox(0, 0, 639, 479), 0);
    mouse.Show();
    mouse.Hide();
    mouse.Move(100, 100);
    mouse.Position();
    mouse.Motion();
    mouse.Exclude(0, 0, 639, 479);
    const unsigned long after[] = {calls(1), calls(2), calls(3), calls(4),
                                   calls(5), calls(6), calls(11)};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_FALSE(driver::pointer().shown);
    EXPECT_EQ(mouse.xPos(), 20);
    EXPECT_TRUE(driver::press_pending(0));  // nobody asked

    mouse.yLimit(0, 100);
    mouse.xLimit(10, 200);
    mouse.MickToPix(8, 8);
    mouse.SetSpeedThreshold(32);
    EXPECT_EQ(calls(7), 1u);
    EXPECT_EQ(calls(8), 1u);
    EXPECT_EQ(calls(15), 1u);
    EXPECT_EQ(calls(19), 1u);
    driver::moved(300, 300);
    EXPECT_EQ(driver::pointer().x, 200);
    EXPECT_EQ(driver::pointer().y, 100);
}

TEST_F(MouseTest, AnyNumberOfShowsIsUndoneByOneHide) {
    mouse.Enable();
    mouse.Show();
    mouse.Show();
    EXPECT_EQ(calls(1), 2u);
    EXPECT_TRUE(driver::pointer().shown);
    EXPECT_EQ(mouse.Visible(), 1);
    mouse.Hide();
    EXPECT_FALSE(driver::pointer().shown);
    EXPECT_EQ(mouse.Visible(), 0);
    mouse.Hide();  // already hidden: no call, so one Show shows again
    EXPECT_EQ(calls(2), 1u);
    mouse.Show();
    EXPECT_TRUE(driver::pointer().shown);
}

TEST_F(MouseTest, DisableHidesAndEnableLeavesHidden) {
    mouse.Enable();
    mouse.Show();
    mouse.Disable();
    EXPECT_FALSE(driver::pointer().shown);
    EXPECT_EQ(mouse.Visible(), 0);
    mouse.Enable();
    EXPECT_FALSE(driver::pointer().shown);
    mouse.Show();
    EXPECT_TRUE(driver::pointer().shown);
}

// All four edges are inside; a box turned inside out holds nothing.
TEST_F(MouseTest, InBoxEdges) {
    struct Case {
        int x, y, in;
    };
    mouse.Enable();
    for (const Case c : {Case{11, 10, 1}, Case{48, 45, 1}, Case{30, 20, 1}, Case{49, 45, 0},
                         Case{48, 46, 0}, Case{10, 10, 0}, Case{11, 9, 0}}) {
        store_position(c.x, c.y);
        EXPECT_EQ(mouse.InBox(11, 10, 48, 45), c.in) << c.x << "," << c.y;
        EXPECT_EQ(mouse.InBox(48, 45, 11, 10), 0) << c.x << "," << c.y;
    }
}

TEST_F(MouseTest, InBoxComparesSigned) {
    mouse.Enable();
    store_position(5, 5);
    EXPECT_EQ(mouse.InBox(-10, -10, 10, 10), 1);
    EXPECT_EQ(mouse.InBox(-10, -10, -1, -1), 0);
}

TEST_F(MouseTest, MoveLeavesTheStoredPositionUntilItIsRead) {
    mouse.Enable();
    store_position(100, 120);
    mouse.Move(240, 390);
    EXPECT_EQ(driver::pointer().x, 240);
    EXPECT_EQ(driver::pointer().y, 390);
    EXPECT_EQ(mouse.InBox(240, 390, 240, 390), 0);
    EXPECT_EQ(mouse.InBox(100, 120, 100, 120), 1);
    mouse.Position();
    EXPECT_EQ(mouse.xPos(), 240);
    EXPECT_EQ(mouse.yPos(), 390);
}

// Presses since the last call are counted, the position being the last press's; a call with
// none keeps the position and refreshes the button state.
TEST_F(MouseTest, PressedCountsSinceTheLastCall) {
    restart("5000 wait\n");
    mouse.Enable();
    driver::pressed(0, 10, 20);
    driver::released(0, 10, 20);
    driver::pressed(0, 30, 40);
    driver::released(0, 30, 40);
    EXPECT_EQ(mouse.Pressed(0), 2);
    EXPECT_EQ(mouse.xPos(), 30);
    EXPECT_EQ(mouse.yPos(), 40);

    driver::pressed(1, 200, 210);  // right button held, elsewhere
    EXPECT_EQ(mouse.Pressed(0), 0);
    EXPECT_EQ(mouse.xPos(), 30);
    EXPECT_EQ(mouse.yPos(), 40);
    EXPECT_EQ(mouse.Button(), 2);
    EXPECT_EQ(mouse.RB_Dn(), 2);
    EXPECT_EQ(mouse.LB_Dn(), 0);
}

TEST_F(MouseTest, ReleasedCountsPerButton) {
    mouse.Enable();
    for (int16_t b = 0; b < 3; ++b) {
        driver::pressed(b, 50 + b, 60);
        driver::released(b, 70 + b, 80);
        EXPECT_EQ(mouse.Released(b), 1) << b;
        EXPECT_EQ(mouse.xPos(), 70 + b);
        EXPECT_EQ(mouse.yPos(), 80);
        EXPECT_EQ(mouse.Pressed(b), 1) << b;
        EXPECT_EQ(mouse.xPos(), 50 + b);
    }
}

TEST_F(MouseTest, PressedFollowsTheScriptThroughTheIdleClock) {
    restart("1200 click 150 160\n");
    mouse.Enable();
    EXPECT_EQ(mouse.Pressed(0), 0);  // the first query answers at once
    EXPECT_EQ(mouse.Pressed(0), 1);  // the second, with nothing done between, idles to the click
    EXPECT_EQ(mouse.xPos(), 150);
    EXPECT_EQ(mouse.yPos(), 160);
    EXPECT_EQ(host::time_seconds(), 1);
}

TEST_F(MouseTest, MotionReadsTheDriversCounters) {
    mouse.Enable();
    driver::moved(330, 250);
    mouse.Motion();
    EXPECT_EQ(mouse.xCount(), 10);
    EXPECT_EQ(mouse.yCount(), 20);
    mouse.Motion();
    EXPECT_EQ(mouse.xCount(), 0);
}

// With the hot spot at (hx, hy), the pointer's image covers the box exactly for stored positions
// from (left + hx - 15, top + hy - 15) to (right + hx, bottom + hy).
TEST_F(MouseTest, ExcludeHidesExactlyWhileThePointerOverlaps) {
    static const uint16_t image[32] = {};
    struct Case {
        uint8_t hx, hy;
        int x, y;
        bool hidden;
    };
    const Case cases[] = {
        {0, 0, 85, 85, true},    {0, 0, 200, 150, true},  {0, 0, 150, 120, true},
        {0, 0, 84, 85, false},   {0, 0, 85, 84, false},   {0, 0, 201, 150, false},
        {0, 0, 200, 151, false}, {8, 4, 93, 89, true},    {8, 4, 208, 154, true},
        {8, 4, 92, 89, false},   {8, 4, 209, 154, false}, {8, 4, 208, 155, false},
    };
    mouse.Enable();
    for (const Case& c : cases) {
        mouse.SetGraphicsCursor(GraphicsCursor{c.hx, c.hy, image});
        mouse.Show();
        store_position(c.x, c.y);
        mouse.Exclude(100, 100, 200, 150);
        EXPECT_EQ(mouse.Visible(), c.hidden ? 0 : 1) << int(c.hx) << ": " << c.x << "," << c.y;
        EXPECT_EQ(driver::pointer().shown, !c.hidden) << c.x << "," << c.y;
    }
}

TEST_F(MouseTest, CursorShapesReachTheDriver) {
    uint16_t image[32];
    for (int i = 0; i < 32; ++i) image[i] = uint16_t(i * 3);
    mouse.SetGraphicsCursor(GraphicsCursor{5, 6, image});  // needs no Enable
    driver::Pointer p = driver::pointer();
    EXPECT_EQ(p.hot_x, 5);
    EXPECT_EQ(p.hot_y, 6);
    EXPECT_EQ(p.screen_mask[2], 6);
    EXPECT_EQ(p.cursor_mask[0], 48);

    // A text cursor sets the hot spot Exclude uses back to 0.
    mouse.SetTextCursor(TextCursor{0, 0x77FF, 0x7700});
    EXPECT_EQ(calls(10), 1u);
    mouse.Enable();
    mouse.Show();
    store_position(203, 120);  // under the old hot spot (5, 6) this would overlap
    mouse.Exclude(100, 100, 200, 150);
    EXPECT_EQ(mouse.Visible(), 1);
}

}  // namespace
