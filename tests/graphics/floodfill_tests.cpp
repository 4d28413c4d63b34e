// SPDX-License-Identifier: MIT
// floodfill: what the area around the seed is, and that nothing else changes.
#include <climits>
#include <ostream>

#include "screen_fixture.h"

namespace {

// Small pictures, one hex digit a pixel (the colour index), placed on a red screen.
using Picture = std::vector<std::string>;

// Each character is read as base 16, so 'c' sets colour 12, and std::stoi throws on a character
// that is no hex digit. Rows may differ in length, since each is walked to its own end.
void draw(const Picture& p, int left, int top) {
    for (size_t y = 0; y < p.size(); ++y)
        for (size_t x = 0; x < p[y].size(); ++x)
            putpixel(left + static_cast<int>(x), top + static_cast<int>(y),
                     std::stoi(std::string(1, p[y][x]), nullptr, 16));
}

// Both pictures are drawn from the same corner on a red screen, so they must have the same rows
// and widths: a pixel present in only one of them would be compared with red.
struct FloodCase {
    const char* name;
    Picture before;
    int seed_x, seed_y;  // within the picture
    int border, fill;
    Picture after;
};

// A case shows in the test's listing by its name, not by its bytes (pointers that change from
// build to build).
void PrintTo(const FloodCase& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const FloodCase kCases[] = {
    {"closed outline",
     {"000000",
      "0ffff0",
      "0ffff0",
      "000000"},
     2, 1, 0, 9,
     {"000000",
      "099990",
      "099990",
      "000000"}},
    {"outline closed only by diagonal steps holds",
     {"4440444",
      "440f044",
      "40fff04",
      "0fffff0",
      "40fff04",
      "440f044",
      "4440444"},
     3, 3, 0, 12,
     {"4440444",
      "440c044",
      "40ccc04",
      "0ccccc0",
      "40ccc04",
      "440c044",
      "4440444"}},
    {"pixels already holding the fill colour are filled through",
     {"00000000",
      "0ff99ff0",
      "0ff99ff0",
      "09999990",
      "0ffffff0",
      "00000000"},
     1, 1, 0, 9,
     {"00000000",
      "09999990",
      "09999990",
      "09999990",
      "09999990",
      "00000000"}},
    {"an area holding other colours takes the fill colour everywhere",
     {"0000000",
      "07c9f70",
      "0c000c0",
      "09f7c90",
      "0000000"},
     1, 1, 0, 15,
     {"0000000",
      "0fffff0",
      "0f000f0",
      "0fffff0",
      "0000000"}},
    {"a winding inside is filled up and down",
     {"000000000",
      "0fff0fff0",
      "0f0f0f0f0",
      "0f0fff0f0",
      "0f00000f0",
      "0fffffff0",
      "000000000"},
     1, 1, 0, 7,
     {"000000000",
      "077707770",
      "070707070",
      "070777070",
      "070000070",
      "077777770",
      "000000000"}},
    {"a separate area stays as it is",
     {"0000000",
      "0ff0ff0",
      "0ff0ff0",
      "0000000"},
     1, 1, 0, 9,
     {"0000000",
      "0990ff0",
      "0990ff0",
      "0000000"}},
    {"a seed on a border pixel does nothing",
     {"0000",
      "0ff0",
      "0000"},
     0, 0, 0, 9,
     {"0000",
      "0ff0",
      "0000"}},
    {"the border colour need not be black",
     {"fffff",
      "f040f",
      "fffff"},
     1, 1, 15, 9,
     {"fffff",
      "f999f",
      "fffff"}},
};
// clang-format on

}  // namespace

class FloodTest : public GraphicsTest, public testing::WithParamInterface<FloodCase> {};

// The expected screen is drawn first and kept as a copy, then the screen is made red again for the
// real fill. Comparing all of video memory also catches a fill that leaks out of the picture.
TEST_P(FloodTest, FillsTheAreaAroundTheSeedAndNothingElse) {
    const FloodCase& c = GetParam();
    const int left = 100, top = 60;
    fill_screen(4);
    draw(c.after, left, top);
    Screen want = snapshot();
    fill_screen(4);
    draw(c.before, left, top);

    // floodfill is passed only the border colour; the colour it paints with comes from the fill
    // style, so this has to come first.
    setfillstyle(SOLID_FILL, c.fill);
    // Seed (2, 1) lands on screen pixel (102, 61).
    floodfill(left + c.seed_x, top + c.seed_y, c.border);
    EXPECT_SCREEN_EQ(snapshot(), want);
}

INSTANTIATE_TEST_SUITE_P(Areas, FloodTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FloodCase>& info) {
                             // Googletest wants unique names of letters, digits and underscores
                             // here, so "closed outline" becomes "closedoutline". Two cases whose
                             // names differ only in spaces or punctuation would clash.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

using FloodScreenTest = GraphicsTest;

TEST_F(FloodScreenTest, WithNoBorderOnTheScreenEverythingIsFilled) {
    // The start-up fill: border white seeded at (1, 1) on a black screen.
    cleardevice();
    setfillstyle(SOLID_FILL, 4);
    floodfill(1, 1, 15);
    EXPECT_SCREEN_EQ(snapshot(), Screen(kW * kH, 4));

    // Any mixture of colours without the border colour goes the same way.
    load(busy_screen());
    // The busy screen holds colour 0, at (0, 0) for one, and it would act as border in the fill
    // below. Turning it into 1 leaves fifteen colours and no border.
    for (int i = 0; i < kW * kH; ++i)
        if (host::video_memory()[i] == 0) host::video_memory()[i] = 1;
    setfillstyle(SOLID_FILL, 12);
    floodfill(639, 479, 0);
    EXPECT_SCREEN_EQ(snapshot(), Screen(kW * kH, 12));
}

TEST_F(FloodScreenTest, TheScreenEdgeBoundsTheArea) {
    // A corner box open towards the screen edges: the fill runs to the edge and stops there.
    fill_screen(4);
    setcolor(0);
    // The two lines meet at (30, 20) and, with the top and left screen edges, enclose x 0 to 29
    // and y 0 to 19.
    line(0, 20, 30, 20);
    line(30, 0, 30, 20);
    setfillstyle(SOLID_FILL, 9);
    floodfill(5, 5, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            bool box = (x == 30 && y <= 20) || (y == 20 && x <= 30);
            uint8_t want = (x < 30 && y < 20) ? 9 : box ? 0 : 4;
            // The assertion ends the test at the first wrong pixel, so a leak doesn't report
            // thousands of failures.
            ASSERT_EQ(getpixel(x, y), want) << x << "," << y;
        }
}

TEST_F(FloodScreenTest, ASeedOffTheScreenDoesNothing) {
    load(busy_screen());
    setfillstyle(SOLID_FILL, 9);
    // In row-by-row memory (640, 5) would be the same byte as (0, 6), so an unchecked seed could
    // fill from the wrong row. The last pair has no room for stepping further out without integer
    // overflow.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {640, 5}, {5, 480}, {INT_MIN, INT_MAX}})
        floodfill(x, y, 0);
    EXPECT_SCREEN_EQ(snapshot(), busy_screen());
}

TEST_F(FloodScreenTest, EveryOtherPatternFillsSolidAndTheEmptyOneWithTheBackground) {
    fill_screen(4);
    setfillstyle(7, 12);
    floodfill(0, 0, 0);
    EXPECT_SCREEN_EQ(snapshot(), Screen(kW * kH, 12));
    setfillstyle(EMPTY_FILL, 12);
    // The screen is all 12 by now, so border 15 is nowhere on it and the fill reaches every pixel.
    // The result is 0 although the style was set with colour 12.
    floodfill(0, 0, 15);
    EXPECT_SCREEN_EQ(snapshot(), Screen(kW * kH, 0));
}
