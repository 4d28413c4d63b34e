// SPDX-License-Identifier: MIT
// Whole games, played by the real program through the headless runner: the input is a script,
// and what the player would see and hear is read back from screen dumps and the event log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "KENODAT.H"
#include "graphics/graphics.h"
#include "formats/image_block.h"
#include "graphics/runtime.h"
#include "host/host.h"
#include "runner.h"
#include "screen.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

using Dump = std::vector<uint8_t>;

// The title screen waits for a key; every script gets past it at 100 ms.
const std::string title_key = "100 key 13\n";

// Ends the line with a newline, so that script steps can be joined with plain + in the order they
// are to happen.
std::string at(long ms, const std::string& verb) {
    return std::to_string(ms) + " " + verb + "\n";
}

// The picture lands in `dir`, which has to be the directory the game is run in; the test later
// asks the outcome for it by the same `name`.
std::string dump_at(long ms, const std::string& dir, const std::string& name) {
    return at(ms, "dump " + dir + "/" + name);
}

// Buttons by their top-left corner; a click lands in the middle.
std::string press(long ms, int x1) {
    // Only x tells the buttons apart. The y of PLAY serves for all of them, so a button moved off
    // that row would no longer be hit by these scripts.
    return click_at(ms, x1 + 20, kenodat[playblock].y + 20);
}
// The corners come from the game's own block table, so the clicks follow a button whose x changes
// there.
const int play_x = kenodat[playblock].x, coin_x = kenodat[coinblock].x,
          maxbet_x = kenodat[maxbetblock].x, erase_x = kenodat[eraseblock].x,
          quit_x = kenodat[quitblock].x;

// ---- What the screen should show ----

// The strip a text covers, rendered in `colour` on red, against the same strip of a dump.
::testing::AssertionResult shows(const Dump& dump, int x, int y, const std::string& text,
                                 int colour = 15) {
    // A dump that was never written comes back with the wrong size. Refusing it here gives a
    // readable failure and keeps the loop below from indexing past its end.
    if (dump.size() != 640u * 480u) return ::testing::AssertionFailure() << "no dump";
    // The expected glyphs come from the same renderer the other screen tests use. Only the strip
    // is compared, 8 rows by 8 columns a character, so whatever stands beside the text goes
    // unnoticed: "0" at x 83 checks columns 83 to 90.
    const Video want = rendered({{x, y, text, colour}});
    for (int row = y; row < y + 8; row++)
        for (int col = x; col < x + 8 * int(text.size()); col++)
            if (dump[row * 640 + col] != want[row * 640 + col])
                return ::testing::AssertionFailure()
                       << "\"" << text << "\" at (" << x << ", " << y << "): pixel (" << col << ", "
                       << row << ") is " << int(dump[row * 640 + col]) << ", not "
                       << int(want[row * 640 + col]);
    return ::testing::AssertionSuccess();
}

// Every pixel of the rectangle is red: nothing is written there.
bool all_red(const Dump& dump, int left, int top, int right, int bottom) {
    // Both edges are inclusive, so the chart panel is asked for as 460 to 639 and not to 640.
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++)
            if (pixel(dump, x, y) != 4) return false;
    return true;
}

// A place that matches no digit gives '?', so a blank or half-drawn readout fails as text such as
// "0000?5" instead of passing for a number. Without a dump all six places are '?'.
std::string credits_digits(const Dump& dump) {
    // The six credit places read back by matching each against the ten digits.
    std::string out;
    // The places are 10 pixels apart while a glyph is 8 wide, so the number can't be checked as
    // one string and each digit is matched on its own.
    for (int x : {75, 85, 95, 105, 115, 125}) {
        char c = '?';
        for (char d = '0'; d <= '9'; d++)
            if (shows(dump, x, 375, std::string(1, d))) c = d;
        out += c;
    }
    return out;
}

// ---- What the log should hold ----

std::vector<std::string> whats(const std::vector<LogLine>& lines) {
    // Times stay absolute here, for tests that know the exact millisecond; relative() is for those
    // that care about the distances from the first line.
    std::vector<std::string> out;
    for (const LogLine& l : lines) out.push_back(std::to_string(l.ms) + " " + l.what);
    return out;
}

using Lines = std::vector<std::string>;

// ---- The draw, computed as the game does it ----

// The 20 numbers a game draws when randomize runs at `seconds` of the clock.
std::vector<int> drawn(long seconds) {
    // The seed keeps just the low 16 bits of the seconds. This repeats the game's draw step by
    // step, so a change to the game's seeding, scaling or handling of duplicates has to be made
    // here too.
    dos::srand(unsigned(seconds) & 0xFFFFu);
    std::vector<int> numbers;
    while (numbers.size() < 20) {
        // Scales 0..32767 to 1..80: 0 gives 1, and 32767 * 80 / 32768 is 79 after truncation,
        // which gives 80.
        int n = int(int32_t(dos::rand()) * 80 / 32768) + 1;
        // A number already drawn is dropped and the next random value is tried, so the vector
        // keeps the draw order. expect_marks and the tests that pick the first four drawn depend
        // on that order.
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    }
    return numbers;
}

std::vector<int> not_drawn(const std::vector<int>& draw, size_t count) {
    // Gives the lowest undrawn numbers in ascending order. A draw leaves 60 of them, so a larger
    // `count` returns 60.
    std::vector<int> out;
    for (int n = 1; n <= 80 && out.size() < count; n++)
        if (std::find(draw.begin(), draw.end(), n) == draw.end()) out.push_back(n);
    return out;
}

// A game in speaker mode: the picks at 1000, 2000, ..., the coins, PLAY at `play_ms`. The game
// step starts at `go_ms`, when PLAY's press animation (10 + 250 + 10 + 250 ms) is over;
// randomize then runs 250 ms later, and each of the 20 marks takes its 25 ms tone and 250 ms
// pause.
constexpr long play_ms = 8000, go_ms = play_ms + 520, first_mark_ms = go_ms + 250;
// With PLAY at 8000 the game step starts at 8520, the first mark comes at 8770 and the last pause
// ends at 8770 + 20 * 275 = 14270.
constexpr long marks_end_ms = first_mark_ms + 20 * 275;
// Seconds on the virtual clock when a run begins. Tests that rely on game_draw must hand this to
// play(), or the game seeds from another second and draws other numbers.
constexpr long clock_start = 5000;
// The division drops the part of a second: 8770 ms is second 8, so the seed is 5008. A timing
// change that moves the first mark into another second changes the whole draw.
const std::vector<int> game_draw = drawn(clock_start + first_mark_ms / 1000);

std::string picks_script(const std::vector<int>& picks) {
    // Picks fall at 1000, 2000 and so on, so a script that inserts its coin at 7000 has room for
    // six picks at most.
    std::string s = title_key;
    long t = 1000;
    for (int n : picks) {  // a second apart, so that each comes while the game waits for input
        s += click_number(t, n);
        t += 1000;
    }
    return s;
}

// ---- Start-up and shut-down ----

TEST(StartUp, WithoutTheVoiceDriverTheSpeakerClicksAndQuitEndsWithZero) {
    Outcome r = play(speaker_dir(), title_key + press(1000, quit_x));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\nSound Blaster not detected.");
    EXPECT_EQ(r.err, "");
    // The button's press takes 10 + 250 + 10 + 250 = 520 ms before QUIT acts; go_ms counts on the
    // same 520 ms for PLAY.
    EXPECT_EQ(relative(r.log), (Lines{"+0 tone 1000", "+10 tone off", "+260 tone 500",
                                      "+270 tone off", "+520 exit 0"}));
}

TEST(StartUp, WithTheVoiceDriverTheButtonClickIsAVoiceAndQuitEndsWithZero) {
    Outcome r = play(card_dir(), title_key + press(1000, quit_x));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.log.size(), 3u) << ::testing::PrintToString(whats(r.log));
    EXPECT_EQ(r.log[0].what.rfind("voice start ", 0), 0u);
    EXPECT_EQ(r.log[1].what, "voice end");
    // The button stays down 250 ms after its click; the wait polls every 10 ms.
    EXPECT_GE(r.log[2].ms, r.log[1].ms + 250);
    EXPECT_LE(r.log[2].ms, r.log[1].ms + 260);
    EXPECT_EQ(r.log[2].what, "exit 0");
}

TEST(StartUp, NoMouseEndsWithItsMessageAndStatusThree) {
    // The start time is spelled out here only because the extra program options come after it. The
    // game's own message is expected on standard output and the termination line on standard
    // error, so the two are checked apart.
    Outcome r = play(card_dir(), title_key, 1000, {"--no-mouse"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "Mouse Required for Lumora\n");
    EXPECT_EQ(r.err, "Abnormal program termination\n");
}

// With --log -, the log and the game's text share standard output: the game's text comes after
// the log, but for the ends of start-up that put it out first (the abort with no mouse; a
// missing KENO.DAT after "Sound Blaster not detected.", which has no line end of its own).
TEST(StartUp, TheLogOnStandardOutputComesFirstButWhereStartUpEndsEarly) {
    struct Case {
        const char* name;
        std::string dir;
        std::vector<std::string> extra;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"a game on the speaker", speaker_dir(), {}, 90, "100 end\n\nSound Blaster not detected."},
        {"no mouse", card_dir(), {"--no-mouse"}, 3, "Mouse Required for Lumora\n100 exit 3\n"},
        {"no KENO.DAT", data_dir({}), {}, 4, "\nSound Blaster not detected.0 exit 4\n"},
    };
    for (const Case& c : cases) {
        test_support::write_file(c.dir + "/script.txt", title_key);
        std::vector<std::string> args{LUMORA_EXE, "--headless",          "--data", c.dir,
                                      "--script", c.dir + "/script.txt", "--log",  "-"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const test_support::Ended r = test_support::run(args, {}, 300);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

TEST(StartUp, AMissingVoiceFileEndsBeforeGraphicsWithStatusOne) {
    // KNODATA2.DAT is left out on purpose. The driver is there, so the program goes on to load its
    // voices and stops at the one it can't find.
    std::string dir = data_dir(
        {"KENO.DAT", "CT-VOICE.DRV", "KNODATA1.DAT", "KNODATA3.DAT", "KNODATA4.DAT"});
    Outcome r = play(dir, title_key);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\nError loading sound file.");
}

// A copy of the build's KENO.DAT, changed by `edit`, alone in a fresh directory.
std::string dat_dir(void (*edit)(std::string&)) {
    std::ifstream in(std::string(LUMORA_DATA) + "/KENO.DAT", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The edit works on bytes in memory and the result goes to a fresh directory, so the build's
    // file stays as it was for the other tests.
    edit(bytes);
    std::string dir = data_dir({});
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete before the game is started on it.
    std::ofstream(dir + "/KENO.DAT", std::ios::binary) << bytes;
    return dir;
}

TEST(StartUp, ABadKenoDatEndsWithOneLineSayingWhatIsWrongAndStatusFour) {
    struct Case {
        const char* name;
        void (*edit)(std::string&);
        const char* says;
    };
    // The sizes follow from the blocks lying one after the other. Block 3 starts at 28326 + 18486
    // = 46812, so a file cut at 50000 leaves it 3188 bytes. Block 6 starts at 28326 + 4 * 18486 =
    // 102270, so byte 102272 is its third byte, just as b[2] is the third of block 1.
    const Case cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, "too short (block 1 of 11 has 0 of 28326"},
        {"cut in block 3", [](std::string& b) { b.resize(50000); },
         "too short (block 3 of 11 has 3188 of 18486 bytes)"},
        {"one byte short", [](std::string& b) { b.pop_back(); }, "block 11 of 11 has 805 of 806"},
        {"panel header wrong", [](std::string& b) { b[102272] ^= 1; }, "block 6 of 11"},
        {"title header wrong", [](std::string& b) { b[2] = char(0xFF); }, "block 1 of 11"},
    };
    for (const Case& c : cases) {
        Outcome r = play(dat_dir(c.edit), title_key);
        EXPECT_EQ(r.status, 4) << c.name;
        EXPECT_NE(r.err.find("KENO.DAT"), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
        // One newline in all, together with the check that it is the last character, means the
        // message is a single complete line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.back(), '\n') << c.name;
    }
    // With no file at all the status is still 4, but the message speaks of opening the file and
    // names no block.
    Outcome missing = play(data_dir({}), title_key);
    EXPECT_EQ(missing.status, 4);
    EXPECT_NE(missing.err.find("cannot open KENO.DAT"), std::string::npos) << missing.err;
}

TEST(StartUp, BytesAfterTheLastBlockAreNeverRead) {
    // Status 0 shows that the game got past loading and reached QUIT in spite of the 5000 extra
    // bytes.
    Outcome r = play(dat_dir([](std::string& b) { b += std::string(5000, '\x1A'); }),
                     title_key + press(1000, quit_x));
    EXPECT_EQ(r.status, 0) << r.err;
}

// The 11 blocks of the build's KENO.DAT, decoded.
std::vector<image_block::Picture> dat_pictures() {
    std::ifstream in(std::string(LUMORA_DATA) + "/KENO.DAT", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<image_block::Picture> pictures(datblocks);
    for (int i = 0; i < datblocks; i++) {
        const datblock& b = kenodat[i];
        // The size test stands first, so a short file never has decode reading past the end.
        // EXPECT records the failure but goes on, so the vector has an entry for each block even
        // then.
        EXPECT_TRUE(bytes.size() >= b.offset + b.size &&
                    image_block::decode(reinterpret_cast<const uint8_t*>(bytes.data()) + b.offset,
                                        b.size, pictures[i]));
    }
    return pictures;
}

// Compares the whole picture at the place the block table gives it; the first wrong pixel ends the
// search. A picture without rows or columns would match anything, so the check made while decoding
// matters.
bool shows_picture(const Dump& dump, int block, const image_block::Picture& p) {
    const int x0 = kenodat[block].x, y0 = kenodat[block].y;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            if (pixel(dump, x0 + x, y0 + y) != p.pixels[y * p.width + x]) return false;
    return true;
}

TEST(StartUp, TheScreensShowEveryBlockInItsPlaceAndTheFirstReadouts) {
    std::string dir = speaker_dir();
    Outcome r = play(dir, dump_at(50, dir, "title") + title_key + dump_at(200, dir, "playing"));
    // Nobody presses QUIT in this script; a run whose script ends while the game is still going
    // gives status 90.
    EXPECT_EQ(r.status, 90);
    std::vector<image_block::Picture> p = dat_pictures();
    // The first dump is taken at 50 ms, before the key at 100 ms leaves the title screen, and the
    // second at 200 ms, after it.
    Dump title = r.dump("title"), playing = r.dump("playing");
    ASSERT_FALSE(title.empty());
    EXPECT_TRUE(shows_picture(title, titleblock, p[titleblock]));
    EXPECT_EQ(pixel(title, 0, 0), 4);
    EXPECT_EQ(pixel(title, 639, 479), 4);
    // Relies on the order of the block constants: the strips run from stripblock up to the one
    // before panelblock, and the buttons below from playblock to eraseblock.
    for (int i = stripblock; i < panelblock; i++)
        EXPECT_TRUE(shows_picture(playing, i, p[i])) << "strip " << i;
    EXPECT_TRUE(shows_picture(playing, panelblock, p[panelblock]));
    for (int i = playblock; i <= eraseblock; i++)
        EXPECT_TRUE(shows_picture(playing, i, p[i])) << "button, block " << i + 1;
    EXPECT_TRUE(shows(playing, 8, 375, "CREDITS:"));
    // The game starts with 100 credits; the amounts expected in the later tests are all counted
    // from here.
    EXPECT_EQ(credits_digits(playing), "000100");
    EXPECT_TRUE(shows(playing, 8, 362, "COINS IN:"));
    EXPECT_TRUE(shows(playing, 83, 362, "0"));
    EXPECT_TRUE(shows(playing, 60, 347, "Select 1 to 10 numbers, then insert coins."));
    EXPECT_TRUE(all_red(playing, 460, 105, 639, 475)) << "no chart at start";
}

// ---- Marking ----

TEST(Marking, PickAndUnpickGiveTheirColourToneAndPause) {
    std::string dir = speaker_dir();
    std::string s = title_key;
    s += click_number(1000, 5);
    s += dump_at(1500, dir, "picked");
    s += click_number(2000, 5);
    s += dump_at(2500, dir, "unpicked");
    s += click_number(3000, 23);
    s += dump_at(3500, dir, "23");
    // Neither click lands on a number. They are checked twice: no sound from 4000 on, and a screen
    // equal to the one taken before them.
    s += click_at(4000, 51, 27);  // between the boxes of 1 and 2
    s += click_at(4100, 60, 48);  // between rows 0 and 1
    s += dump_at(4500, dir, "gap");
    Outcome r = play(dir, s);
    // Each press acts at the moment it is made.
    EXPECT_EQ(whats(r.between(1000, 2000)), (Lines{"1000 tone 500", "1050 tone off"}));
    EXPECT_EQ(whats(r.between(2000, 3000)), (Lines{"2000 tone 100", "2050 tone off"}));
    EXPECT_EQ(whats(r.between(3000, 4000)), (Lines{"3000 tone 500", "3050 tone off"}));
    EXPECT_TRUE(r.between(4000, 4500).empty()) << ::testing::PrintToString(whats(r.log));
    Dump picked = r.dump("picked"), unpicked = r.dump("unpicked"), two = r.dump("23");
    EXPECT_EQ(state(picked, 5), 9);
    EXPECT_TRUE(shows(picked, 485, 105, "P A Y O F F S"));
    EXPECT_TRUE(shows(picked, 470, 125, "1 coin  -  $3.00"));
    EXPECT_EQ(state(unpicked, 5), 15);
    EXPECT_TRUE(all_red(unpicked, 460, 105, 639, 475));
    // A two-digit number has two separate insides to fill, one for each digit, so both points are
    // read.
    EXPECT_EQ(pixel(two, board[22].jo, board[22].ko), 9);
    EXPECT_EQ(pixel(two, board[22].lo, board[22].mo), 9);
    EXPECT_TRUE(r.dump("gap") == two);
}

TEST(Marking, APressDuringAPicksPauseIsTakenWhenThePauseEnds) {
    for (bool card : {false, true}) {
        // In speaker mode the pick at 1300 sounds until 1350 and pauses until 1600. The press at
        // 1400 falls inside that pause and has to be kept, not lost, and give its cue at 1600.
        std::string dir = card ? card_dir() : speaker_dir();
        // Nothing comes after the second press: the run must take it before it ends.
        Outcome r = play(dir, title_key + click_number(1300, 5) + click_number(1400, 47));
        std::vector<long> cues, ends;
        for (const LogLine& l : r.log) {
            // Voice lines carry more text after "voice start", so they are matched by their
            // beginning.
            if (l.what == "tone 500" || l.what.rfind("voice start", 0) == 0) cues.push_back(l.ms);
            if (l.what == "tone off" || l.what == "voice end") ends.push_back(l.ms);
        }
        const char* mode = card ? "card" : "speaker";
        ASSERT_EQ(cues.size(), 2u) << mode << ": " << ::testing::PrintToString(whats(r.log));
        ASSERT_FALSE(ends.empty()) << mode;
        EXPECT_EQ(cues[0], 1300) << mode;
        EXPECT_EQ(cues[1], ends[0] + 250) << mode << ": the pick's pause is its cue and 250 ms";
    }
}

TEST(Marking, AnEleventhPickGivesThreeFallingTonesAndChangesNothing) {
    for (bool card : {false, true}) {
        std::string dir = card ? card_dir() : speaker_dir();
        std::string s = picks_script({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        // The tenth pick is made at 10000. Waiting until 20000 leaves time for the voices too,
        // whose length isn't fixed by the script.
        s += dump_at(20000, dir, "ten");
        s += click_number(21000, 11);
        s += dump_at(22000, dir, "eleven");
        Outcome r = play(dir, s);
        // The same three speaker tones are expected with the voice driver loaded: the refusal of
        // an eleventh pick has no voice.
        EXPECT_EQ(relative(r.between(21000, 22000)),
                  (Lines{"+0 tone 300", "+50 tone 200", "+100 tone 100", "+150 tone off"}))
            << (card ? "card" : "speaker");
        Dump ten = r.dump("ten");
        EXPECT_EQ(state(ten, 10), 9);
        EXPECT_TRUE(shows(ten, 470, 465, "5 coins -$125000.00"));
        EXPECT_TRUE(r.dump("eleven") == ten);
    }
}

// ---- Buttons ----

TEST(Buttons, MaxBetWithTwoCoinsInTakesThreeAndASixthCoinDoesNothing) {
    std::string dir = speaker_dir();
    std::string s = picks_script({7});
    s += press(2000, coin_x) + press(3000, coin_x);
    s += dump_at(3900, dir, "two");
    s += press(4000, maxbet_x);
    s += dump_at(5000, dir, "five");
    // With five coins in, both buttons must stay silent and leave the screen exactly as it was,
    // credits included.
    s += press(5500, coin_x) + press(6000, maxbet_x);
    s += dump_at(7000, dir, "after");
    Outcome r = play(dir, s);
    Dump two = r.dump("two"), five = r.dump("five");
    EXPECT_EQ(credits_digits(two), "000098");
    EXPECT_TRUE(shows(two, 83, 362, "2"));
    EXPECT_TRUE(shows(two, 75, 347, "Click on \"PLAY\" to start the game."));
    EXPECT_EQ(credits_digits(five), "000095");
    EXPECT_TRUE(shows(five, 83, 362, "5"));
    EXPECT_TRUE(r.between(5500, 7000).empty()) << ::testing::PrintToString(whats(r.log));
    EXPECT_TRUE(r.dump("after") == five);
}

TEST(Buttons, PlayWithoutCoinsOrWithoutPicksDoesNothing) {
    std::string dir = speaker_dir();
    // The wait keeps the run going until 9000. A game started by the press at 2000 would sound its
    // first click at once and its first mark at 2770, so silence up to then means none began.
    Outcome no_coins = play(dir, picks_script({7}) + press(2000, play_x) + at(9000, "wait"));
    EXPECT_TRUE(no_coins.between(2000, 9000).empty())
        << ::testing::PrintToString(whats(no_coins.log));

    // The second click on 7 takes the pick back after the coin is in. That leaves a coin without a
    // pick, the other half of what PLAY needs.
    std::string s = picks_script({7}) + press(2000, coin_x) + click_number(3000, 7) +
                    press(4000, play_x) + dump_at(8000, dir, "after") + at(9000, "wait");
    Outcome no_picks = play(dir, s);
    EXPECT_TRUE(no_picks.between(4000, 9000).empty())
        << ::testing::PrintToString(whats(no_picks.log));
    Dump after = no_picks.dump("after");
    EXPECT_TRUE(shows(after, 75, 347, "Click on \"PLAY\" to start the game."));
    EXPECT_TRUE(shows(after, 83, 362, "1"));
}

// ---- Games ----

// Checks the 20 marks of a speaker-mode game: one every 275 ms from first_mark_ms, the hit
// tone for the picks and the miss tone for the others, in draw order.
void expect_marks(const Outcome& r, const std::set<int>& picks) {
    Lines want;
    long t = first_mark_ms;
    for (int n : game_draw) {
        want.push_back(std::to_string(t) + " tone " + (picks.count(n) ? "500" : "100"));
        want.push_back(std::to_string(t + 25) + " tone off");
        t += 275;
    }
    // The range includes its start and excludes its end, so a fanfare beginning at marks_end_ms is
    // not counted here. As the lists must be equal, a stray sound between PLAY and the first mark
    // fails as well.
    EXPECT_EQ(whats(r.between(go_ms, marks_end_ms)), want);
}

TEST(Game, WithNoHitTheDrawMarksTwentyGreyNumbersAndPaysNothing) {
    std::string dir = speaker_dir();
    std::vector<int> picks = not_drawn(game_draw, 3);
    std::string s = picks_script(picks) + press(7000, coin_x) + press(play_ms, play_x);
    // The first dump falls inside the three-second pause that ends a game, while the marks and
    // readouts are still up; the second comes a second after that pause, when the board has been
    // reset.
    s += dump_at(marks_end_ms + 1000, dir, "drawn");
    s += dump_at(marks_end_ms + 4000, dir, "after");
    Outcome r = play(dir, s, clock_start);
    expect_marks(r, {});
    // No fanfare: nothing sounds after the last mark.
    EXPECT_TRUE(r.between(marks_end_ms, marks_end_ms + 4000).empty())
        << ::testing::PrintToString(whats(r.log));
    Dump drawn_screen = r.dump("drawn"), after = r.dump("after");
    for (int n : game_draw) EXPECT_EQ(state(drawn_screen, n), 7) << n;
    for (int n : picks) EXPECT_EQ(state(drawn_screen, n), 9) << n;
    EXPECT_TRUE(shows(drawn_screen, 375, 375, "HITS:"));
    EXPECT_TRUE(shows(drawn_screen, 420, 375, "0"));
    EXPECT_TRUE(all_red(drawn_screen, 185, 375, 290, 382)) << "no win readout";
    // One coin was played and nothing won: 100 - 1 = 99.
    EXPECT_EQ(credits_digits(drawn_screen), "000099");
    for (int n = 1; n <= 80; n++) EXPECT_EQ(state(after, n), 15) << n;
    EXPECT_EQ(credits_digits(after), "000099");
    EXPECT_TRUE(all_red(after, 375, 375, 440, 382)) << "hit readout gone";
    EXPECT_TRUE(all_red(after, 460, 105, 639, 475)) << "chart gone";
    EXPECT_TRUE(shows(after, 83, 362, "0"));
    EXPECT_TRUE(shows(after, 60, 347, "Select 1 to 10 numbers, then insert coins."));
}

TEST(Game, AWinShowsItsFanfareAfterTheTwentiethMarkAndPaysBeforeThePause) {
    std::string dir = speaker_dir();
    // Taking the picks from the head of the draw makes the first four marks hits and the other
    // sixteen misses.
    std::vector<int> picks(game_draw.begin(), game_draw.begin() + 4);  // four of four
    std::string s = picks_script(picks) + press(7000, maxbet_x) + press(play_ms, play_x);
    s += dump_at(marks_end_ms + 1000, dir, "won");
    s += dump_at(marks_end_ms + 4000, dir, "after");
    Outcome r = play(dir, s, clock_start);
    expect_marks(r, std::set<int>(picks.begin(), picks.end()));
    Lines fanfare;
    long t = marks_end_ms;
    // Each of the first four beeps is 100 ms of tone 1000 followed by 20 ms of tone 32000, with no
    // "tone off" between them. The fifth, at 14270 + 4 * 120 = 14750, ends in silence at 14850.
    for (int beep = 0; beep < 4; beep++, t += 120) {
        fanfare.push_back(std::to_string(t) + " tone 1000");
        fanfare.push_back(std::to_string(t + 100) + " tone 32000");
    }
    fanfare.push_back(std::to_string(t) + " tone 1000");
    fanfare.push_back(std::to_string(t + 100) + " tone off");
    EXPECT_EQ(whats(r.between(marks_end_ms, marks_end_ms + 4000)), fanfare);
    Dump won = r.dump("won"), after = r.dump("after");
    EXPECT_TRUE(shows(won, 185, 375, "WIN:"));
    for (int i = 0; i < 6; i++)  // 5 coins x 112
        EXPECT_TRUE(shows(won, 225 + 10 * i, 375, std::string(1, "000560"[i])));
    // 100 credits less 5 coins plus a win of 560 make 655. The dump is taken one second into the
    // pause, so the win must have been paid by then.
    EXPECT_EQ(credits_digits(won), "000655");
    EXPECT_TRUE(shows(won, 420, 375, "4"));
    for (int n : picks) EXPECT_EQ(state(won, n), 12) << n;
    EXPECT_TRUE(all_red(after, 185, 375, 440, 382)) << "win and hit readouts gone";
    EXPECT_EQ(credits_digits(after), "000655");
    for (int n = 1; n <= 80; n++) EXPECT_EQ(state(after, n), 15) << n;
}

TEST(Game, WithTheVoiceDriverEveryMarkAndTheWinAreVoices) {
    std::string dir = card_dir();
    // Voices set their own pace, so a first run tells when randomize runs: at the start of the
    // first mark's voice, the one after the PLAY button's click.
    auto script = [&](const std::vector<int>& picks, const std::string& tail) {
        // Both runs share this script apart from the picked numbers. They have the same count of
        // picks and the same press times, so the start of the first mark found in the first run
        // holds for the second.
        return picks_script(picks) + press(7000, maxbet_x) + press(play_ms, play_x) + tail;
    };
    Outcome probe = play(dir, script({1, 2, 3, 4}, ""), clock_start);
    std::vector<long> starts;
    for (const LogLine& l : probe.log)
        if (l.ms >= play_ms && l.what.rfind("voice start", 0) == 0) starts.push_back(l.ms);
    // starts[0] is the click of PLAY and starts[1] the first mark, so both must be there before
    // the second is used.
    ASSERT_GE(starts.size(), 2u) << ::testing::PrintToString(whats(probe.log));
    std::vector<int> draw = drawn(clock_start + starts[1] / 1000);
    std::vector<int> picks(draw.begin(), draw.begin() + 4);
    Outcome r = play(dir, script(picks, dump_at(120000, dir, "after")), clock_start);
    std::vector<LogLine> game = r.between(starts[1], 120000);
    std::vector<std::string> voices;
    for (const LogLine& l : game) {
        EXPECT_EQ(l.what.rfind("tone", 0), std::string::npos) << "speaker used: " << l.what;
        if (l.what.rfind("voice start", 0) == 0) voices.push_back(l.what);
    }
    // An assertion that stops the test, because the comparisons below index up to voices[20].
    ASSERT_EQ(voices.size(), 21u);  // 20 marks and the win
    // The picks are the first four drawn: four hits, then sixteen misses, then the win.
    for (int i = 1; i < 20; i++) EXPECT_EQ(voices[i], voices[i < 4 ? 0 : 4]) << "mark " << i + 1;
    // Together with the next line: the win has a voice of its own, neither that of a hit nor that
    // of a miss.
    EXPECT_NE(voices[20], voices[0]);
    EXPECT_NE(voices[20], voices[4]);
    EXPECT_EQ(credits_digits(r.dump("after")), "000655");
}

TEST(Game, APressDuringTheDrawActsAfterTheGame) {
    std::string dir = speaker_dir();
    // Neither number is drawn, so the game pays nothing and has no fanfare. What sounds after the
    // last mark can then only come from the late press.
    std::vector<int> picks = not_drawn(game_draw, 2);
    std::string s = picks_script({picks[0]}) + press(7000, coin_x) + press(play_ms, play_x);
    s += click_number(go_ms + 2000, picks[1]);  // the mouse is off while the numbers are drawn
    s += dump_at(31000, dir, "after");
    Outcome r = play(dir, s, clock_start);
    expect_marks(r, {});
    // The pick's tone comes once the game is over (the three-second pause ends the game).
    std::vector<LogLine> later = r.between(marks_end_ms, 31000);
    // Exactly the tone of one pick and its end: the press is taken once and not repeated.
    ASSERT_EQ(later.size(), 2u) << ::testing::PrintToString(whats(r.log));
    EXPECT_EQ(later[0].what, "tone 500");
    EXPECT_GE(later[0].ms, marks_end_ms + 3000);
    EXPECT_EQ(state(r.dump("after"), picks[1]), 9);

    // The quit button pressed during the draw ends the program once the game is over.
    Outcome quit = play(dir,
                        picks_script({picks[0]}) + press(7000, coin_x) + press(play_ms, play_x) +
                            press(go_ms + 2000, quit_x),
                        clock_start);
    EXPECT_EQ(quit.status, 0);
    ASSERT_FALSE(quit.log.empty());
    EXPECT_EQ(quit.log.back().what, "exit 0");
    // The exit has to wait for the pause after the last mark too, so it comes later than 14270 +
    // 3000 = 17270.
    EXPECT_GT(quit.log.back().ms, marks_end_ms + 3000);
}

TEST(Game, KeysPressedDuringTheGameHaveNoEffect) {
    std::string dir = speaker_dir();
    std::vector<int> picks = not_drawn(game_draw, 1);
    std::string head = picks_script(picks) + press(7000, coin_x) + press(play_ms, play_x);
    std::string tail = dump_at(30000, dir, "after");
    Outcome quiet = play(dir, head + tail, clock_start);
    // Both runs write "after" in the same directory, so the first picture is taken before the
    // second run replaces it.
    Dump quiet_after = quiet.dump("after");
    Outcome keys = play(dir,
                        head + at(go_ms + 1000, "key 13") + at(go_ms + 1500, "key 0:59") +
                            at(go_ms + 2000, "key 32") + tail,
                        clock_start);
    // The whole log is compared with its times, so a key that merely shortened a pause would show
    // up as well.
    EXPECT_EQ(whats(keys.log), whats(quiet.log));
    EXPECT_TRUE(keys.dump("after") == quiet_after);
}

// ---- Erase ----

TEST(Erase, BeforeAnyGameItOnlyEmptiesTheBoardAndTheChart) {
    std::string dir = speaker_dir();
    std::string s = picks_script({3, 44}) + press(3000, erase_x) + dump_at(4000, dir, "erased") +
                    press(5000, coin_x) + at(6000, "wait");
    Outcome r = play(dir, s);
    // The range goes on to 6000, so the coin pressed at 5000 must not add a sound: after the erase
    // there is no pick left to bet on.
    EXPECT_EQ(relative(r.between(3000, 6000)),
              (Lines{"+0 tone 1000", "+10 tone off", "+260 tone 500", "+270 tone off"}));
    Dump erased = r.dump("erased");
    for (int n = 1; n <= 80; n++) EXPECT_EQ(state(erased, n), 15) << n;
    EXPECT_TRUE(all_red(erased, 460, 105, 639, 475));
}

TEST(Erase, AfterAGameWithSixPicksItBringsThemBackInAscendingOrder) {
    std::string dir = speaker_dir();
    std::vector<int> picks = not_drawn(game_draw, 6);
    // Picking downwards tells ascending order apart from the order of picking, which would
    // otherwise give the same result.
    std::reverse(picks.begin(), picks.end());  // picked from the highest down
    std::string s = picks_script(picks) + press(7000, coin_x) + press(play_ms, play_x);
    // The game is over at about 17270, so the press comes while the game waits for input again.
    const long erase_ms = 25000;
    s += press(erase_ms, erase_x);
    // The first re-marked pick comes 520 ms after the press (the button's clicks and pauses).
    s += dump_at(erase_ms + 520 + 150, dir, "first");
    // Each pick takes a 50 ms tone and a 250 ms pause. The first dump, at 670, falls after the
    // first tone and before the second pick at 820; this one, at 2420, comes 100 ms after the
    // sixth pick's pause.
    s += dump_at(erase_ms + 520 + 6 * 300 + 100, dir, "all");
    Outcome r = play(dir, s, clock_start);
    Lines want{"+0 tone 1000", "+10 tone off", "+260 tone 500", "+270 tone off"};
    for (int i = 0; i < 6; i++) {
        want.push_back("+" + std::to_string(520 + 300 * i) + " tone 500");
        want.push_back("+" + std::to_string(520 + 300 * i + 50) + " tone off");
    }
    EXPECT_EQ(relative(r.between(erase_ms, erase_ms + 2300)), want);
    std::sort(picks.begin(), picks.end());
    Dump first = r.dump("first"), all = r.dump("all");
    for (int i = 0; i < 6; i++) {
        // In the first dump just the lowest pick is marked again and the other five are still
        // white.
        EXPECT_EQ(state(first, picks[i]), i == 0 ? 9 : 15) << picks[i];
        EXPECT_EQ(state(all, picks[i]), 9) << picks[i];
    }
    EXPECT_TRUE(shows(all, 485, 105, "P A Y O F F S"));
    EXPECT_TRUE(shows(all, 470, 115, "3 of 6="));
    // The 6-pick chart starts at y 115 and gives each paying catch a header and five lines, 60
    // pixels in all. The fourth catch therefore ends at 115 + 3 * 60 + 50 = 345.
    EXPECT_TRUE(shows(all, 470, 345, "5 coins -$7400.00"));
    // The erase brings back the picks but inserts no coin: the credits stay at 99.
    EXPECT_EQ(credits_digits(all), "000099");
}

// ---- By keys, and by ear ----

// One input of a game played both ways: the key, and what the mouse does for the same (a move or
// a click in the middle of a place's box; nothing for a key that only speaks).
struct Both {
    long ms;
    std::string key;
    std::string mouse;
};

std::string middle(int n) {
    const boardcell& b = board[n - 1];
    return std::to_string((b.left + b.right) / 2) + " " + std::to_string((b.top + b.bottom) / 2);
}
std::string button_middle(int x1) {
    return std::to_string(x1 + 20) + " " + std::to_string(kenodat[playblock].y + 20);
}

// The digits of n typed from `ms` on, 200 ms apart; the cursor goes to the first digit, then to n.
std::vector<Both> typed(long ms, int n) {
    if (n < 10) return {{ms, "key " + std::to_string('0' + n), "move " + middle(n)}};
    return {{ms, "key " + std::to_string('0' + n / 10), "move " + middle(n / 10)},
            {ms + 200, "key " + std::to_string('0' + n % 10), "move " + middle(n)}};
}

// A whole game by keys alone, speaker mode: two drawn numbers and one that is not are picked
// (typed, then Enter; one picked, given back, and the cursor moved Right to its neighbour, which
// Space picks; Down and Up on the way), PLAY refused without coins, a coin, the maximum bet, the
// chart and the state read, PLAY, the draw, erase, and quit by Q twice.
constexpr long keyed_play_ms = 9000;
constexpr long keyed_clock = 7000;
// randomize runs after PLAY's press animation (520 ms) and the 250 ms pause.
const std::vector<int> keyed_draw = drawn(keyed_clock + (keyed_play_ms + 770) / 1000);

int lone_number() {
    for (int n = 11; n < 70; n++) {
        auto in = [](int m) {
            return std::find(keyed_draw.begin(), keyed_draw.end(), m) != keyed_draw.end();
        };
        if (n % 10 != 0 && !in(n) && !in(n + 1) && !in(n + 11)) return n;
    }
    return 0;
}

std::vector<Both> keyed_game() {
    const int a = keyed_draw[0], b = keyed_draw[1], c = lone_number();
    std::vector<Both> g = {{100, "key 13", "key 13"}};
    auto add = [&g](const std::vector<Both>& more) { g.insert(g.end(), more.begin(), more.end()); };
    add(typed(1000, a));
    add({{1600, "key 13", "click " + middle(a)}});
    add(typed(2000, b));
    add({{2600, "key 13", "click " + middle(b)}});
    add(typed(3000, c));
    add({{3600, "key 13", "click " + middle(c)},
         {4000, "key 13", "click " + middle(c)},
         {4400, "key 0:77", "move " + middle(c + 1)},
         {4600, "key 0:80", "move " + middle(c + 11)},
         {4800, "key 0:72", "move " + middle(c + 1)},
         {5000, "key 32", "click " + middle(c + 1)},
         {5500, "key 112", "click " + button_middle(play_x)},
         {6000, "key 99", "click " + button_middle(coin_x)},
         {6500, "key 77", "click " + button_middle(maxbet_x)},
         {7500, "key 114", ""},
         {8000, "key 115", ""},
         {keyed_play_ms, "key 80", "click " + button_middle(play_x)},
         {30000, "key 101", "click " + button_middle(erase_x)},
         {34000, "key 113", ""},
         {34500, "key 81", "click " + button_middle(quit_x)}});
    return g;
}

// The script of `game` played by keys or by the mouse, with `extra` lines ("T VERB") merged in
// by their time.
std::string script_of(const std::vector<Both>& game, bool keys, const std::string& extra = "") {
    std::vector<std::pair<long, std::string>> lines;
    for (const Both& i : game) {
        const std::string& verb = keys ? i.key : i.mouse;
        if (!verb.empty()) lines.push_back({i.ms, at(i.ms, verb)});
    }
    std::istringstream more(extra);
    for (std::string line; std::getline(more, line);)
        lines.push_back({std::stol(line), line + "\n"});
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::string s;
    for (const auto& l : lines) s += l.second;
    return s;
}

std::vector<LogLine> said(const Outcome& r) {
    std::vector<LogLine> out;
    for (const LogLine& l : r.log)
        if (l.what.rfind("say ", 0) == 0) out.push_back({l.ms, l.what.substr(4)});
    return out;
}

std::vector<LogLine> unsaid(const Outcome& r) {
    std::vector<LogLine> out;
    for (const LogLine& l : r.log)
        if (l.what.rfind("say ", 0) != 0) out.push_back(l);
    return out;
}

// A dump just after every phrase's moment, when the screen shows what was made then.
std::string dumps_after(const std::vector<LogLine>& phrases, const std::string& dir) {
    std::string s;
    long last = -1;
    for (const LogLine& l : phrases) {
        if (l.ms == last) continue;
        last = l.ms;
        s += dump_at(l.ms + 1, dir, "at" + std::to_string(l.ms));
    }
    return s;
}

int cells_in(const Dump& dump, int colour) {
    int n = 0;
    for (int i = 1; i <= 80; i++) n += state(dump, i) == colour ? 1 : 0;
    return n;
}

std::string six_digits(long n) {
    std::string s = std::to_string(n);
    return std::string(6 - s.size(), '0') + s;
}

// What a phrase claims, against the screen at its moment: "" when it holds, else what differs.
std::string phrase_against(const std::string& text, const Dump& dump) {
    int n = 0, k = 0;
    long m = 0;
    char word[16] = {};
    auto wrong = [&](const std::string& what) { return "\"" + text + "\": " + what; };
    if (std::sscanf(text.c_str(), "%d picked, %d of 10", &n, &k) == 2) {
        if (state(dump, n) != 9) return wrong("the number is not light blue");
        if (cells_in(dump, 9) != k) return wrong(std::to_string(cells_in(dump, 9)) + " picked");
    } else if (std::sscanf(text.c_str(), "%d given back, %d of 10", &n, &k) == 2) {
        if (state(dump, n) != 15) return wrong("the number is not white");
        if (cells_in(dump, 9) != k) return wrong(std::to_string(cells_in(dump, 9)) + " picked");
    } else if (std::sscanf(text.c_str(), "%d %15s %d hit", &n, word, &k) == 3 &&
               (std::strcmp(word, "hit,") == 0 || std::strcmp(word, "miss,") == 0)) {
        if (state(dump, n) != (word[0] == 'h' ? 12 : 7))
            return wrong("the number is not marked so");
        if (cells_in(dump, 12) != k) return wrong(std::to_string(cells_in(dump, 12)) + " hits");
    } else if (std::sscanf(text.c_str(), "%d coin%*[s] in, credits %ld", &k, &m) == 2 ||
               std::sscanf(text.c_str(), "%d coin in, credits %ld", &k, &m) == 2) {
        if (!shows(dump, 83, 362, std::to_string(k))) return wrong("other coins in");
        if (credits_digits(dump) != six_digits(m)) return wrong("credits " + credits_digits(dump));
    } else if (std::sscanf(text.c_str(), "Draw over: %d hit%*[s], win %ld", &k, &m) == 2) {
        if (!shows(dump, 420, 375, std::to_string(k))) return wrong("other hits");
        if (!shows(dump, 185, 375, "WIN:")) return wrong("no win readout");
        for (int i = 0; i < 6; i++)
            if (!shows(dump, 225 + 10 * i, 375, six_digits(m).substr(i, 1)))
                return wrong("the win readout differs");
    } else if (std::sscanf(text.c_str(), "Credits %ld", &m) == 1) {
        if (credits_digits(dump) != six_digits(m)) return wrong("credits " + credits_digits(dump));
    }
    return "";
}

TEST(Keys, AWholeGameByKeysIsSaidAsTheScreensShowItAndPlaysAsTheMouse) {
    const std::vector<Both> game = keyed_game();
    const int a = keyed_draw[0], b = keyed_draw[1], c = lone_number();
    ASSERT_NE(c, 0);
    std::string dir = speaker_dir();
    Outcome first = play(dir, script_of(game, true), keyed_clock, {"--speak"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<LogLine> phrases = said(first);
    const std::string dumps = dumps_after(phrases, dir);
    Outcome keyed = play(dir, script_of(game, true, dumps), keyed_clock, {"--speak"});
    EXPECT_EQ(whats(said(keyed)), whats(phrases)) << "dumps changed what was said";

    // Every phrase of a fact on the screen agrees with the screen at its moment, and every
    // drawn number is said in the order drawn.
    std::vector<int> marked;
    for (const LogLine& l : phrases) {
        std::string wrong = phrase_against(l.what, keyed.dump("at" + std::to_string(l.ms)));
        EXPECT_EQ(wrong, "") << l.ms;
        int n = 0;
        char word[16] = {};
        if (std::sscanf(l.what.c_str(), "%d %15s", &n, word) == 2 &&
            (std::strcmp(word, "hit,") == 0 || std::strcmp(word, "miss,") == 0))
            marked.push_back(n);
    }
    EXPECT_EQ(marked, keyed_draw);
    auto has = [&](const std::string& what) {
        for (const LogLine& l : phrases)
            if (l.what == what) return true;
        return false;
    };
    const Lines expected = {
        "Lumora, the keno game. Press any key to play.",
        std::to_string(a) + " picked, 1 of 10",
        std::to_string(b) + " picked, 2 of 10",
        std::to_string(c) + " picked, 3 of 10",
        std::to_string(c) + " given back, 2 of 10",
        std::to_string(c + 1) + " picked, 3 of 10",
        "PLAY waits: insert a coin first",
        "1 coin in, credits 99. Click on \"PLAY\" to start the game.",
        "5 coins in, credits 95.",
        "Payoffs for 3 picks, for each coin: 2 of 3 pays 1, 3 of 3 pays 42",
        "PLAY: 20 numbers are drawn",
        "Draw over: 2 hits, win 5",
        "Credits 100",
        "Board cleared. Select 1 to 10 numbers, then insert coins.",
        "Erase: the board is cleared and the last game's picks come back",
        "Press again within 2 seconds to quit",
        "Quit: the game ends with credits 100",
    };
    for (const std::string& e : expected) EXPECT_TRUE(has(e)) << e;
    EXPECT_EQ(first.log.back().what, "exit 0");

    // The same game by the mouse: the same log but for the phrases, the same screens, and the
    // same phrases but for where the cursor stood and what the keys asked for.
    Outcome mouse = play(dir, script_of(game, false, dumps), keyed_clock, {"--speak"});
    EXPECT_EQ(whats(unsaid(mouse)), whats(unsaid(keyed)));
    long last = -1;
    for (const LogLine& l : phrases) {
        if (l.ms == last) continue;
        last = l.ms;
        EXPECT_TRUE(mouse.dump("at" + std::to_string(l.ms)) ==
                    keyed.dump("at" + std::to_string(l.ms)))
            << l.ms;
    }
    Lines heard;
    for (const LogLine& l : said(keyed)) {
        // Where the cursor stands: a number alone, or with its state after a comma.
        const size_t digits = l.what.find_first_not_of("0123456789");
        const bool cursor = digits != 0 && (digits == std::string::npos || l.what[digits] == ',');
        const bool asked = l.what.rfind("Payoffs", 0) == 0 || l.what.rfind("Press again", 0) == 0 ||
                           l.what.find(" picked: ") != std::string::npos;
        if (!cursor && !asked) heard.push_back(std::to_string(l.ms) + " " + l.what);
    }
    EXPECT_EQ(whats(said(mouse)), heard);
}

// Q during a draw offers no quit that its second press could not give: both say to wait.
TEST(Keys, QuitDuringTheDrawSaysToWait) {
    const std::string s = title_key +
                          "1000 key 13\n2000 key 99\n3000 key 112\n5000 key 113\n"
                          "5300 key 113\n";
    Outcome r = play(speaker_dir(), s, keyed_clock, {"--speak"});
    EXPECT_EQ(r.status, 90);
    int waits = 0;
    for (const LogLine& l : said(r)) {
        EXPECT_NE(l.what, "Press again within 2 seconds to quit") << "at " << l.ms << " ms";
        if (l.ms >= 5000 && l.ms < 5400 &&
            l.what == "The game is being played: wait for the board to clear")
            ++waits;
    }
    EXPECT_EQ(waits, 2);
}

// R reads the chart the screen shows: none before a pick, and none once the board has cleared
// after a game, though the game keeps the count of the chart it took off.
TEST(Keys, RReadsThePayoffChartTheScreenShows) {
    const std::string s = title_key +
                          "500 key 114\n1000 key 13\n1500 key 114\n2000 key 99\n3000 key 112\n"
                          "20000 key 114\n";
    Outcome r = play(speaker_dir(), s, keyed_clock, {"--speak"});
    EXPECT_EQ(r.status, 90) << r.err;
    Lines read;
    for (const LogLine& l : said(r))
        if (l.ms == 500 || l.ms == 1500 || l.ms == 20000) read.push_back(l.what);
    const Lines expected = {"No payoff chart: no numbers are picked",
                            "Payoffs for 1 pick, for each coin: 1 of 1 pays 3",
                            "No payoff chart: no numbers are picked"};
    EXPECT_EQ(read, expected);
}

// S in the pause after a hit is marked counts it, as the board shows it and the number's own
// phrase said it.
TEST(Keys, TheStateDuringTheDrawCountsTheHitsTheBoardShows) {
    const long play_ms = 3000;
    const int first = drawn(keyed_clock + (play_ms + 770) / 1000)[0];
    std::string s = title_key;
    for (const Both& k : typed(1000, first)) s += at(k.ms, k.key);
    s += "1600 key 13\n2000 key 99\n" + at(play_ms, "key 112") + at(play_ms + 800, "key 115");
    Outcome r = play(speaker_dir(), s, keyed_clock, {"--speak"});
    EXPECT_EQ(r.status, 90) << r.err;
    Lines heard;
    for (const LogLine& l : said(r))
        if (l.ms > play_ms && l.ms <= play_ms + 800) heard.push_back(l.what);
    const Lines expected = {std::to_string(first) + " hit, 1 hit",
                            "Drawing: 1 of 20 drawn, 1 hit. 1 picked: " + std::to_string(first) +
                                ". 1 coin in. Credits 99."};
    EXPECT_EQ(heard, expected);
}

// Without --speak the log has no phrase; with it, the rest of the log is the same.
TEST(Keys, SpeakingAddsOnlyTheSayLines) {
    std::string dir = card_dir();
    const std::string s = script_of(keyed_game(), true);
    Outcome quiet = play(dir, s, keyed_clock);
    Outcome spoken = play(dir, s, keyed_clock, {"--speak"});
    EXPECT_TRUE(said(quiet).empty());
    EXPECT_FALSE(said(spoken).empty());
    EXPECT_EQ(whats(unsaid(spoken)), whats(quiet.log));
}

// ---- The pay table ----

TEST(Paytable, PrintsTheOddsAndTheReturnAndStartsNoGame) {
    // The directory is empty and the script too: the table has to come out without KENO.DAT and
    // without any input.
    std::string dir = data_dir({});
    Outcome r = play(dir, "", 0, {"--paytable"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("returned per coin: 0.7500 (75.00%)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("returned per coin: 0.6886 (68.86%)"), std::string::npos) << r.out;
    // The rounded range has to agree with the two exact returns above: 68.86 becomes 69.
    EXPECT_NE(r.out.find("about 69% to 75%"), std::string::npos) << r.out;
    // 10 picks, 10 caught: C(20,10) of C(80,10) = 184756 / 1646492110120.
    EXPECT_NE(r.out.find("     10    25000    0.0000001122  8911711.18"), std::string::npos)
        << r.out;
    // It fits a terminal of 80 columns.
    std::istringstream lines(r.out);
    // getline takes the newline off, so the 79 counts visible characters alone.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
