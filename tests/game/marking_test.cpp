// SPDX-License-Identifier: MIT
// Marking one number: every rule of both forms, with its colour, counter, tone and pause, read
// back from the screen and from the machine's event log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "BOARD.H"
#include "graphics/dos.h"
#include "sound/BLASTER.H"
#include "screen.h"
#include "tests/support/event_log.h"

namespace {

class Marking : public ::testing::Test {
protected:
    std::string log_path;

    void SetUp() override {
        char path[] = "/tmp/lumora-marking-XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        log_path = path;
        host::Options options;
        options.headless = true;
        options.log = log_path;
        host::configure(options);
        int d = 9, m = 2;
        initgraph(&d, &m, "");
        red_screen();
        reset_game_state();
        // Stand-ins for the digits of 1 and 10: small insides ringed by black.
        for (int n : {1, 10})
            for (auto [x, y] : {std::pair{board[n - 1].jo, board[n - 1].ko},
                                std::pair{board[n - 1].lo, board[n - 1].mo}}) {
                if (x == 0) continue;
                setcolor(0);
                line(x - 3, y - 3, x + 3, y - 3);
                line(x + 3, y - 3, x + 3, y + 3);
                line(x + 3, y + 3, x - 3, y + 3);
                line(x - 3, y + 3, x - 3, y - 3);
                paint(x, y, 15);
            }
    }

    void TearDown() override {
        host::Options options;
        options.headless = true;
        host::configure(options);
        int d = 9, m = 2;
        initgraph(&d, &m, "");
        unlink(log_path.c_str());
    }

    static void paint(int x, int y, int colour) {
        setfillstyle(1, colour);
        floodfill(x, y, 0);
    }

    // Log lines as "+MS what", MS counted from a marker tone sounded first; a second marker
    // shows when the mark returned.
    std::vector<std::string> logged_during(void (*mark)()) {
        sound(30000);
        nosound();
        mark();
        sound(31000);
        nosound();
        std::vector<test_support::LogLine> lines = test_support::read_log(log_path);
        std::vector<std::string> out;
        long start = -1;
        size_t first = 0;  // the last marker: the log holds the earlier marks too
        for (size_t i = 0; i < lines.size(); i++)
            if (lines[i].what == "tone 30000") first = i;
        for (size_t i = first; i < lines.size(); i++) {
            const auto& [ms, what] = lines[i];
            if (what == "tone 30000") {
                start = ms;
                i++;  // its "tone off"
                continue;
            }
            if (start < 0) continue;
            if (what == "tone 31000") {
                out.push_back("+" + std::to_string(ms - start) + " returned");
                break;
            }
            out.push_back("+" + std::to_string(ms - start) + " " + what);
        }
        return out;
    }
};

using Lines = std::vector<std::string>;

struct Rule {
    const char* name;
    int colour, onoroff, hm;  // before
    int new_colour, hm_after, hits_after;
    Lines log;
};

const Rule rules[] = {
    {"miss", 15, 1, 3, 7, 3, 0, {"+0 tone 100", "+25 tone off", "+275 returned"}},
    {"board full",
     15,
     0,
     10,
     15,
     10,
     0,
     {"+0 tone 300", "+50 tone 200", "+100 tone 100", "+150 tone off", "+150 returned"}},
    {"pick", 15, 0, 9, 9, 10, 0, {"+0 tone 500", "+50 tone off", "+300 returned"}},
    {"unpick", 9, 0, 10, 15, 9, 0, {"+0 tone 100", "+50 tone off", "+300 returned"}},
    {"hit", 9, 1, 4, 12, 4, 1, {"+0 tone 500", "+25 tone off", "+275 returned"}},
    {"drawn, picking", 7, 0, 3, 7, 3, 0, {"+0 returned"}},
    {"drawn, drawing", 7, 1, 3, 7, 3, 0, {"+0 returned"}},
    {"hit, picking", 12, 0, 3, 12, 3, 0, {"+0 returned"}},
    {"hit, drawing", 12, 1, 3, 12, 3, 0, {"+0 returned"}},
    {"other colour", 2, 0, 3, 2, 3, 0, {"+0 returned"}},
};

TEST_F(Marking, OneDigitFormFollowsEveryRule) {
    const boardcell& b = board[0];
    for (const Rule& r : rules) {
        paint(b.jo, b.ko, r.colour);
        onoroff = int16_t(r.onoroff);
        hm = int16_t(r.hm);
        hits = 0;
        Lines log = logged_during([] { changeone(board[0].jo, board[0].ko); });
        EXPECT_EQ(log, r.log) << r.name;
        EXPECT_EQ(int(getpixel(b.jo, b.ko)), r.new_colour) << r.name;
        EXPECT_EQ(hm, r.hm_after) << r.name;
        EXPECT_EQ(hits, r.hits_after) << r.name;
    }
}

TEST_F(Marking, TwoDigitFormFollowsEveryRuleAndFillsBothDigits) {
    const boardcell& b = board[9];
    for (const Rule& r : rules) {
        paint(b.jo, b.ko, r.colour);
        paint(b.lo, b.mo, 8);  // only the tens digit is read; the units digit follows it
        onoroff = int16_t(r.onoroff);
        hm = int16_t(r.hm);
        hits = 0;
        Lines log = logged_during(
            [] { changeone(board[9].jo, board[9].ko, board[9].lo, board[9].mo); });
        EXPECT_EQ(log, r.log) << r.name;
        EXPECT_EQ(int(getpixel(b.jo, b.ko)), r.new_colour) << r.name;
        bool acted = r.log.size() > 1 && r.new_colour != r.colour;
        EXPECT_EQ(int(getpixel(b.lo, b.mo)), acted ? r.new_colour : 8) << r.name;
        EXPECT_EQ(hm, r.hm_after) << r.name;
        EXPECT_EQ(hits, r.hits_after) << r.name;
    }
}

TEST_F(Marking, WithTheVoiceDriverEachCueIsWaitedForToItsEndThenPauses) {
    // The voice driver and two voices the build makes, loaded as start-up does.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(LUMORA_DATA), 0);
    ASSERT_EQ(load_drv(), 0);
    ASSERT_EQ(init_drv(), 0);
    set_status(&voice_stat);
    ASSERT_EQ(load_snd("KNODATA2.DAT", &ht), 0);
    ASSERT_EQ(load_snd("KNODATA3.DAT", &ms), 0);
    ASSERT_EQ(chdir(here), 0);
    sbhere = 1;
    const boardcell& b = board[0];
    struct Cue {
        const char* name;
        int colour, onoroff;
    };
    for (const Cue& c :
         {Cue{"pick", 15, 0}, Cue{"unpick", 9, 0}, Cue{"miss", 15, 1}, Cue{"hit", 9, 1}}) {
        paint(b.jo, b.ko, c.colour);
        onoroff = int16_t(c.onoroff);
        hm = 3;
        Lines log = logged_during([] { changeone(board[0].jo, board[0].ko); });
        ASSERT_EQ(log.size(), 3u) << c.name << ": " << ::testing::PrintToString(log);
        EXPECT_EQ(log[0].rfind("+0 voice start", 0), 0u) << c.name;
        long end = std::atol(log[1].c_str() + 1);
        EXPECT_EQ(log[1], "+" + std::to_string(end) + " voice end") << c.name;
        // 250 ms after the voice, plus at most the 10 ms between two looks at the status word.
        long back = std::atol(log[2].c_str() + 1);
        EXPECT_GE(back, end + 250) << c.name;
        EXPECT_LE(back, end + 260) << c.name;
    }
    uninstall_drv();
    sbhere = 0;
}

TEST_F(Marking, ScanCountsOnlyPickedNumbersAndFollowsWithTheChart) {
    const boardcell& one = board[0];
    const boardcell& ten = board[9];
    paint(one.jo, one.ko, 9);
    paint(ten.jo, ten.ko, 12);  // a hit is not a pick
    regu = 1;
    scan();
    EXPECT_EQ(tp, 1);
    EXPECT_EQ(regu, 1);
    paint(one.jo, one.ko, 15);
    scan();
    EXPECT_EQ(tp, 0);
    EXPECT_EQ(regu, 0);
    // The chart panel is empty again: the 1-pick chart was erased and nothing drawn.
    for (int y = 105; y < 480; y++)
        for (int x = 460; x < 640; x++) ASSERT_EQ(int(getpixel(x, y)), 4) << x << ", " << y;
}

}  // namespace
