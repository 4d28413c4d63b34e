// SPDX-License-Identifier: MIT
// class Mouse with no mouse (--no-mouse): after the constructor's reset nothing reaches the driver
// and every query answers 0. The machine is configured without a mouse before `mouse` is
// constructed, as the program's boot would do it.
#include <gtest/gtest.h>

#include "CUTIL/MOUSE.H"
#include "headless.h"
#include "host/host.h"
#include "host/mouse_driver.h"

__attribute__((constructor(101))) static void configure_machine() {
    mouse_test::start_headless("", 0, /*no_mouse=*/true);
}

Mouse mouse;

namespace {

namespace driver = host::mouse_driver;

unsigned long all_calls() {
    unsigned long n = 0;
    for (int service = 0; service < 256; ++service) n += driver::service_calls(service);
    return n;
}

TEST(MouseAbsent, NothingButTheResetReachesTheDriver) {
    EXPECT_EQ(mouse.Exists(), 0);
    EXPECT_EQ(mouse.Buttons(), 0);
    EXPECT_EQ(driver::service_calls(0), 1u);
    EXPECT_EQ(all_calls(), 1u);

    static const uint16_t image[32] = {};
    mouse.Enable();
    mouse.Show();
    mouse.Hide();
    mouse.Move(10, 10);
    mouse.Position();
    mouse.Motion();
    mouse.Exclude(0, 0, 639, 479);
    mouse.xLimit(0, 639);
    mouse.yLimit(0, 479);
    mouse.MickToPix(8, 16);
    mouse.SetSpeedThreshold(64);
    mouse.SetGraphicsCursor(GraphicsCursor{1, 1, image});
    mouse.SetTextCursor(TextCursor{0, 0, 0});
    mouse.InstallHandler(0x7F, MouseHandler);
    mouse.ClearHandler();
    mouse.GetEvent();
    EXPECT_EQ(mouse.Pressed(0), 0);
    EXPECT_EQ(mouse.Released(0), 0);
    EXPECT_EQ(mouse.InBox(-32768, -32768, 32767, 32767), 0);
    EXPECT_EQ(mouse.MultiClick(0), 0);
    EXPECT_EQ(mouse.DoubleClick(0), 0);
    EXPECT_EQ(mouse.Visible(), 0);
    EXPECT_EQ(all_calls(), 1u);
}

}  // namespace
