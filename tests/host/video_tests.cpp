// SPDX-License-Identifier: MIT
// Palette registers, video memory and the frame a person sees.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/frame.h"
#include "host/host.h"
#include "host_test_support.h"

namespace {

// Checks the picture that host::compose_frame builds from three inputs: colour indices in video
// memory, the palette registers that turn them into colours, and the mouse pointer laid on top.
// The tests change one input through the host calls, compose a frame and compare its pixels, and
// they watch host::frame_generation to see that a change is announced. These inputs belong to the
// host and not to a test, so a test calls configure_headless before it touches them.
constexpr int W = host::kScreenWidth;
constexpr int H = host::kScreenHeight;

// Composes into a new buffer on each call, so a frame kept by a test does not change when a later
// one is made.
std::vector<uint32_t> frame() {
    std::vector<uint32_t> f(W * H);
    host::compose_frame(f.data());
    return f;
}

// Pixels lie row after row: (2, 1) is element W + 2.
uint32_t at(const std::vector<uint32_t>& f, int x, int y) {
    return f[y * W + x];
}

// Loads the registers and makes one mouse call. The registers that come back are dropped, so this
// suits calls whose effect is seen in the frame.
void int33(uint16_t service, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
           void* data = nullptr) {
    host::Registers r;
    r.ax = service;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.far_data = data;
    host::int33(r);
}

TEST(Palette, EgaColoursAndTheDefaultPalette) {
    struct Case {
        int ega;
        uint32_t rgb;
    };
    // The low three bits each add AA to blue, green or red, and the next three add 55 in the same
    // order: 20 is 16 + 4, so red gets AA and green 55, giving AA5500.
    const Case cases[] = {
        {0, 0x000000},  {1, 0x0000AA},  {2, 0x00AA00},  {4, 0xAA0000},  {7, 0xAAAAAA},
        {20, 0xAA5500}, {56, 0x555555}, {57, 0x5555FF}, {60, 0xFF5555}, {62, 0xFFFF55},
        {63, 0xFFFFFF}, {8, 0x000055},  {16, 0x005500}, {32, 0x550000},
    };
    for (const Case& c : cases) EXPECT_EQ(host::ega_rgb(c.ega), c.rgb) << "EGA colour " << c.ega;

    auto script = host_test::configure_headless();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(host::palette_register(i), host::kDefaultPalette[i]);
    // Out-of-range registers read 0 and writes to them go nowhere.
    host::set_palette_register(16, 63);
    host::set_palette_register(-1, 63);
    EXPECT_EQ(host::palette_register(16), 0);
    EXPECT_EQ(host::palette_register(-1), 0);
}

TEST(Palette, BlackoutHidesTheScreenButKeepsItsIndices) {
    auto script = host_test::configure_headless();
    uint8_t* vm = host::video_memory();
    // The first 16 pixels hold indices 0 to 15, so later f[i] is simply the colour of register i.
    for (int i = 0; i < W * H; ++i) vm[i] = static_cast<uint8_t>(i % 16);
    host::video_changed();
    std::vector<uint8_t> before(vm, vm + W * H);

    uint64_t g = host::frame_generation();
    // Register 0 is left alone, so the check for an all-zero frame also relies on its default
    // being black. No video_changed() follows: the register writes alone must move the generation.
    for (int i = 1; i < 16; ++i) host::set_palette_register(i, 0);
    EXPECT_NE(host::frame_generation(), g) << "a palette change must lead to a present";
    for (uint32_t px : frame()) ASSERT_EQ(px, 0u);
    EXPECT_EQ(std::memcmp(before.data(), vm, W * H), 0);

    for (int i = 1; i < 16; ++i) host::set_palette_register(i, host::kDefaultPalette[i]);
    std::vector<uint32_t> f = frame();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(f[i], host::ega_rgb(host::kDefaultPalette[i]));

    // Read again because restoring the palette may have moved it; the call below must move it
    // although no byte of video memory differs.
    g = host::frame_generation();
    host::video_changed();
    EXPECT_NE(host::frame_generation(), g);
}

TEST(Pointer, DrawnIntoTheFrameOnlyWhileShown) {
    auto script = host_test::configure_headless();
    uint8_t* vm = host::video_memory();
    std::memset(vm, 4, W * H);
    host::video_changed();
    // Memory holds index 4 while ega_rgb takes an EGA colour; the two agree here because default
    // register 4 holds colour 4.
    const uint32_t red = host::ega_rgb(4), white = host::ega_rgb(63);

    int33(4, 0, 100, 100);  // pointer to (100, 100), still hidden
    for (uint32_t px : frame()) ASSERT_EQ(px, red);

    uint64_t g = host::frame_generation();
    int33(1);  // show
    EXPECT_NE(host::frame_generation(), g);
    std::vector<uint32_t> f = frame();
    // The arrow's tip is at its hot spot: black outline, white inside, screen around it.
    EXPECT_EQ(at(f, 100, 100), 0u);
    EXPECT_EQ(at(f, 101, 101), white);
    EXPECT_EQ(at(f, 102, 101), 0u);
    EXPECT_EQ(at(f, 103, 101), red);
    EXPECT_EQ(at(f, 99, 100), red);
    EXPECT_EQ(at(f, 130, 130), red);
    // The pointer belongs in the composed copy only; pixels written to memory would stay behind
    // once it is hidden.
    for (int i = 0; i < W * H; ++i) ASSERT_EQ(vm[i], 4) << "the pointer got into video memory";

    int33(2);  // hide
    for (uint32_t px : frame()) ASSERT_EQ(px, red);
}

TEST(Pointer, ShapeWithHotSpotIsClippedAtTheEdges) {
    auto script = host_test::configure_headless();
    std::memset(host::video_memory(), 4, W * H);
    host::video_changed();
    // A solid 16 x 16 square: screen mask 0, cursor mask all ones, hot spot in its middle; and a
    // second square that inverts what it covers (both masks all ones).
    uint16_t* solid = static_cast<uint16_t*>(host::far_alloc(64));
    // The 64 bytes are 32 words, one a row: 16 of screen mask, then 16 of cursor mask. Mask 0
    // clears the index under the pointer and the ones then flip it to 15, which shows as white.
    for (int i = 0; i < 16; ++i) solid[i] = 0, solid[16 + i] = 0xFFFF;
    int33(9, 8, 8, 0, solid);
    int33(1);

    struct Case {
        int x, y;
    };
    // Each position pushes part of the square off the screen. At (2, 3) it spans x -6 to 9 and y
    // -5 to 10, which leaves 10 x 11 = 110 pixels to see.
    for (Case c : {Case{2, 3}, Case{637, 478}, Case{0, 0}, Case{639, 479}}) {
        int33(4, 0, static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y));
        std::vector<uint32_t> f = frame();
        int inside = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                bool under = x >= c.x - 8 && x < c.x + 8 && y >= c.y - 8 && y < c.y + 8;
                uint32_t want = under ? host::ega_rgb(63) : host::ega_rgb(4);
                ASSERT_EQ(at(f, x, y), want)
                    << "pointer at " << c.x << "," << c.y << ": pixel " << x << "," << y;
                inside += under;
            }
        }
        // Makes sure the square was partly on the screen, as otherwise the comparison would have
        // tested plain background only.
        EXPECT_GT(inside, 0);
    }

    // With the screen mask all ones the index survives and the cursor mask inverts it: 4 ^ 15 =
    // 11, so register 11 gives the colour.
    for (int i = 0; i < 16; ++i) solid[i] = 0xFFFF;
    int33(9, 0, 0, 0, solid);
    int33(4, 0, 10, 10);
    std::vector<uint32_t> f = frame();
    EXPECT_EQ(at(f, 10, 10), host::ega_rgb(host::kDefaultPalette[4 ^ 15]));
    // With the hot spot at its corner the shape covers x 10 to 25, so 26 is the first column
    // beyond it.
    EXPECT_EQ(at(f, 26, 10), host::ega_rgb(4));
    host::far_free(solid);
}

}  // namespace
