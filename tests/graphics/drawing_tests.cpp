// SPDX-License-Identifier: MIT
// The mode, the palette, single pixels, lines and text.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <utility>

#include "host/backend.h"
#include "host/sdl/sdl.h"
#include "screen_fixture.h"

using DrawingTest = GraphicsTest;

// The fixture has already called initgraph once, so this is a second call on a used machine.
// Pixels, palette, drawing colour and fill style are changed first; otherwise the checks could
// pass on what SetUp left behind.
TEST_F(DrawingTest, InitgraphStartsFromABlackScreenWithTheDefaultPaletteAndColours) {
    load(busy_screen());
    for (int i = 0; i < 16; ++i) setpalette(i, 63 - i);
    setcolor(3);
    setfillstyle(SOLID_FILL, 2);

    // Given DETECT, initgraph writes the driver and mode it chose back through these pointers.
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHI);
    EXPECT_SCREEN_EQ(snapshot(), Screen(kW * kH, 0));
    palettetype palette;
    getpalette(&palette);
    EXPECT_EQ(palette.size, 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(palette.colors[i], host::kDefaultPalette[i]) << i;
    EXPECT_EQ(getcolor(), 15);
    // No pixel of the black screen has border colour 4, so the fill must reach the far corner,
    // where its colour is read.
    floodfill(10, 10, 4);  // the fill style is back to solid white as well
    EXPECT_EQ(getpixel(639, 479), 15u);
}

// Palette calls change how an index looks, not the index stored for a pixel, so video memory must
// still equal busy_screen() at the end. The blackout starts at 1 because register 0 already holds
// 0.
TEST_F(DrawingTest, PaletteBlackoutAndRestoreLeaveEveryIndexAlone) {
    load(busy_screen());
    palettetype saved;
    getpalette(&saved);
    for (int i = 1; i <= 15; ++i) setpalette(i, 0);
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(host::palette_register(i), 0) << i;
    EXPECT_EQ(host::palette_register(0), 0);
    setallpalette(&saved);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(host::palette_register(i), host::kDefaultPalette[i]) << i;
    EXPECT_SCREEN_EQ(snapshot(), busy_screen());
}

// An entry of -1 leaves its register alone. Register 6 is set to 42 beforehand, which differs from
// the 57 (63 - 6) the formula would give, so a kept value can be told from a written one.
TEST_F(DrawingTest, SetallpaletteKeepsRegistersGivenMinusOne) {
    palettetype p;
    p.size = 16;
    for (int i = 0; i < 16; ++i) p.colors[i] = static_cast<signed char>(i == 6 ? -1 : 63 - i);
    setpalette(6, 42);
    setallpalette(&p);
    EXPECT_EQ(host::palette_register(6), 42);
    EXPECT_EQ(host::palette_register(0), 63);
    EXPECT_EQ(host::palette_register(15), 48);
}

TEST_F(DrawingTest, ClearedeviceAndPixelsStayOnTheScreen) {
    load(busy_screen());
    cleardevice();
    EXPECT_SCREEN_EQ(snapshot(), Screen(kW * kH, 0));

    putpixel(0, 0, 9);
    putpixel(639, 479, 12);
    EXPECT_EQ(getpixel(0, 0), 9u);
    EXPECT_EQ(getpixel(639, 479), 12u);
    Screen before = snapshot();
    // One step past each edge, then the extremes. The snapshot matters as much as getpixel: with
    // no check on x, (640, 0) would be index 640, which is the visible pixel (0, 1).
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {INT_MIN, INT_MAX}}) {
        putpixel(x, y, 15);
        EXPECT_EQ(getpixel(x, y), 0u) << x << "," << y;
    }
    EXPECT_SCREEN_EQ(snapshot(), before);
}

// ---- line ---------------------------------------------------------------------------------------

std::set<std::pair<int, int>> lit_pixels(int colour) {
    // Turns each matching index of video memory into its (x, y) pair; index 641, for example,
    // becomes (1, 1). A set lets the line tests compare shapes regardless of drawing order.
    std::set<std::pair<int, int>> lit;
    const uint8_t* v = host::video_memory();
    for (int i = 0; i < kW * kH; ++i)
        if (v[i] == colour) lit.insert({i % kW, i / kW});
    return lit;
}

TEST_F(DrawingTest, LinesAreUnbrokenOnePixelWideAndIncludeBothEnds) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {10, 20, 50, 20},      // horizontal
        {30, 5, 30, 44},       // vertical
        {0, 0, 99, 99},        // diagonal
        {200, 100, 100, 130},  // reversed, shallow
        {5, 200, 17, 150},     // steep, upwards
        {77, 77, 77, 77},      // a single point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        cleardevice();
        setcolor(8);
        line(c.x1, c.y1, c.x2, c.y2);
        auto lit = lit_pixels(8);
        EXPECT_TRUE(lit.count({c.x1, c.y1}));
        EXPECT_TRUE(lit.count({c.x2, c.y2}));
        // A line has one pixel per step of its longer axis plus the starting one: (200, 100) to
        // (100, 130) has dx 100 and dy 30, so 101 pixels.
        int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
        EXPECT_EQ(static_cast<int>(lit.size()), std::max(dx, dy) + 1);
        // One pixel per step along the longer axis, each touching the last.
        std::set<int> majors;
        // If two pixels shared a position on the longer axis, this set would be smaller than lit.
        for (auto [x, y] : lit) majors.insert(dx >= dy ? x : y);
        EXPECT_EQ(majors.size(), lit.size());
        for (auto [x, y] : lit) {
            // A single point has no neighbour to touch, so it counts as connected from the start.
            bool touches = lit.size() == 1;
            for (int ox = -1; ox <= 1; ++ox)
                for (int oy = -1; oy <= 1; ++oy)
                    if ((ox || oy) && lit.count({x + ox, y + oy})) touches = true;
            EXPECT_TRUE(touches) << x << "," << y;
        }
        // The screen is cleared first, or pixels of the first line would hide gaps in the second.
        // Equal sets mean that rounding must not depend on which end the line starts from.
        cleardevice();
        line(c.x2, c.y2, c.x1, c.y1);
        EXPECT_EQ(lit_pixels(8), lit) << "drawn the other way round";
    }
}

TEST_F(DrawingTest, LinesReachingOffTheScreenDrawOnlyTheirOnScreenPart) {
    cleardevice();
    setcolor(15);
    line(-1000, 5, 2000, 5);
    auto lit = lit_pixels(15);
    EXPECT_EQ(lit.size(), 640u);
    EXPECT_TRUE(lit.count({0, 5}) && lit.count({639, 5}));

    // A line starting off the screen puts its pixels where the same line moved onto the screen
    // puts them: clipping skips steps, it does not restart the line.
    cleardevice();
    // This is the line below moved by (-300, -100). Its first visible column, x = 0, is column 300
    // of the moved one.
    line(-300, -100, 939, 579);
    std::set<std::pair<int, int>> clipped;
    // The moved line is visible only up to x = 639, which is 339 here, so columns from 340 on have
    // no counterpart to compare with.
    for (auto [x, y] : lit_pixels(15))
        if (x < 340) clipped.insert({x, y});
    cleardevice();
    line(0, 0, 1239, 679);
    std::set<std::pair<int, int>> moved;
    for (auto [x, y] : lit_pixels(15))
        if (x >= 300 && y >= 100) moved.insert({x - 300, y - 100});
    EXPECT_EQ(clipped.size(), 340u);
    EXPECT_EQ(clipped, moved);

    // Extreme coordinates neither crash nor take long.
    cleardevice();
    // The span from INT_MIN to INT_MAX does not fit an int, and stepping through it pixel by pixel
    // would take over four thousand million steps.
    line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    line(INT_MAX, 0, INT_MIN, 479);
    line(INT_MIN, -5, INT_MAX, -5);
    EXPECT_TRUE(lit_pixels(15).size() > 0);
}

// ---- text ---------------------------------------------------------------------------------------

TEST_F(DrawingTest, TextRedrawnInTheBackgroundColourLeavesExactlyTheBackground) {
    fill_screen(4);
    Screen background = snapshot();
    const char* texts[] = {"HITS:", "0123456789-", "1 coins -   $112.00",
                           "!\"#$%&'()*+,./:;<=>?@[\\]^_`{|}~"};
    int y = 340;
    // Rows are 9 pixels apart and glyphs 8 high, so no text overwrites part of another.
    for (const char* t : texts) {
        setcolor(15);
        outtextxy(455, y, t);
        y += 9;
    }
    // Without this check an outtextxy that drew nothing would pass the test.
    EXPECT_NE(snapshot(), background);
    y = 340;
    for (const char* t : texts) {
        setcolor(4);
        outtextxy(455, y, t);
        y += 9;
    }
    EXPECT_SCREEN_EQ(snapshot(), background);
}

TEST_F(DrawingTest, TextWritesOnlyGlyphPixelsEightApart) {
    // Every printable character has a glyph of its own, drawn inside its 8 x 8 cell.
    std::set<Screen> glyphs;
    // The range leaves out the space, which would fail the check below that something is lit.
    for (int c = 0x21; c <= 0x7E; ++c) {
        cleardevice();
        setcolor(15);
        char text[] = {static_cast<char>(c), 0};
        outtextxy(100, 50, text);
        Screen s = snapshot();
        int lit = 0;
        for (int i = 0; i < kW * kH; ++i) {
            if (!s[i]) continue;
            ++lit;
            int x = i % kW, y = i / kW;
            EXPECT_TRUE(x >= 100 && x < 108 && y >= 50 && y < 58)
                << char(c) << " at " << x << "," << y;
        }
        EXPECT_GT(lit, 0) << char(c);
        // Whole screens are collected, so two characters with the same glyph would collapse into
        // one entry and the final count would fall short of 94.
        glyphs.insert(s);
    }
    EXPECT_EQ(glyphs.size(), 0x7Eu - 0x21 + 1);

    // On a busy screen a text changes only pixels that become the text colour, and a string
    // draws as its characters one cell apart.
    load(busy_screen());
    setcolor(9);
    outtextxy(300, 200, "AB");
    Screen two = snapshot();
    // Starting again from the same background makes any difference come from the text alone.
    load(busy_screen());
    outtextxy(300, 200, "A");
    outtextxy(308, 200, "B");
    EXPECT_SCREEN_EQ(snapshot(), two);
    Screen busy = busy_screen();
    for (int i = 0; i < kW * kH; ++i)
        if (two[i] != busy[i]) {
            EXPECT_EQ(two[i], 9) << i;
        }
}

TEST_F(DrawingTest, TextIsCutAtTheScreenEdges) {
    setcolor(15);
    outtextxy(200, 200, "W");
    // The uncut glyph at (200, 200) is the reference from which each cut one is predicted.
    Screen whole = snapshot();
    struct Case {
        int x, y;
    };
    const Case cases[] = {{-3, -5},   {636, 475},   {-7, 200},
                          {200, 479}, {INT_MIN, 0}, {INT_MAX, INT_MAX}};
    for (Case c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        cleardevice();
        outtextxy(c.x, c.y, "W");
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Maps a screen pixel back to the reference glyph: for a text at (-7, 200), x = 0
                // gives gx = 207, the last glyph column. The sums are long long because
                // subtracting INT_MIN would overflow an int.
                long long gx = 200LL + x - c.x, gy = 200LL + y - c.y;
                bool inside = gx >= 200 && gx < 208 && gy >= 200 && gy < 208;
                uint8_t want = inside ? whole[gy * kW + gx] : 0;
                ASSERT_EQ(getpixel(x, y), want) << x << "," << y;
            }
    }
    cleardevice();
    // At 8 pixels a character, number 125000 lands on x = 0 and the text runs on far past the
    // right edge. This call and the null one only have to return.
    outtextxy(-1000000, 10, std::string(200000, 'M').c_str());  // a long text starting far left
    outtextxy(0, 0, nullptr);
}

TEST(InitgraphDeathTest, WithoutAScreenReportsNotDetected) {
    // A real window back end that can find no display, in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in the child process, so the changed environment and back end do not reach other tests.
    // Its result comes back as an exit status: 7 if both checks held, 1 if not.
    auto run = [] {
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        host::set_window_backend(host::make_sdl_backend);
        host::configure(host::Options{});
        int driver = registerbgidriver(EGAVGA_driver), mode = VGAHI;
        initgraph(&driver, &mode, "");
        // Reading graphresult also resets it, so the second call must give grOk. The declarators
        // are evaluated from left to right, which keeps the two reads in order.
        int first = graphresult(), second = graphresult();
        std::exit(first == grNotDetected && second == grOk ? 7 : 1);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(7), ".");  // and the host said why
}
