// SPDX-License-Identifier: MIT
// Every file the program reads, missing, cut short, oversized or garbage, under the real program
// through the headless runner: it says what is wrong and ends as it must, or it plays on; it
// never dies of a signal or hangs.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <sstream>

#include "BOARD.H"
#include "graphics/runtime.h"
#include "run.h"

namespace {

using hardening::Ended;

const std::string data = LUMORA_DATA;
const char* const files[] = {"KENO.DAT",     "CT-VOICE.DRV", "KNODATA1.DAT",
                             "KNODATA2.DAT", "KNODATA3.DAT", "KNODATA4.DAT"};

// The run: past the title, pick number n, unpick it, pick it again, a coin, PLAY; the draw then
// marks twenty numbers and n is the first of them, so the win fanfare plays too. Every voice is
// heard. With the clock at 5000 s, the draw is seeded in second 5005.
constexpr long clock_start = 5000;

int first_drawn() {
    dos::srand(unsigned(clock_start + 5) & 0xFFFFu);
    return int(int32_t(dos::rand()) * 80 / 32768) + 1;
}

// `late` ms after the start, the run's clicks come that much later.
std::string script(long long late = 0) {
    const boardcell& b = board[first_drawn() - 1];
    std::string at = std::to_string((b.left + b.right) / 2) + " " +
                     std::to_string((b.top + b.bottom) / 2);
    auto t = [late](long long ms) { return std::to_string(late + ms); };
    return t(100) + " key 13\n" + t(1000) + " click " + at + "\n" + t(2000) + " click " + at +
           "\n" + t(3000) + " click " + at + "\n" + t(4000) + " click 128 450\n" +  // coin
           t(5000) + " click 28 450\n" +                                            // PLAY
           t(30000) + " wait\n";
}

// With the voice driver: the three marks, two button clicks, twenty draw marks and the win.
constexpr long voices_in_the_run = 26;

struct Played : Ended {
    std::string log;
    long count(const std::string& what) const {
        long n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) n++;
        return n;
    }
};

// A copy of the build's data files in a fresh directory, one of them changed by `change`.
std::string data_with(const std::string& file,
                      const std::function<void(const std::string&)>& change) {
    std::string dir = hardening::scratch_dir();
    for (const char* f : files)
        if (f != file) hardening::write_file(dir + "/" + f, hardening::slurp(data + "/" + f));
    change(dir + "/" + file);
    return dir;
}

Played play(const std::string& dir) {
    hardening::write_file(dir + "/script.txt", script());
    Played p;
    static_cast<Ended&>(p) = hardening::run({LUMORA_EXE, "--headless", "--data", dir, "--script",
                                             dir + "/script.txt", "--log", dir + "/log.txt",
                                             "--clock", std::to_string(clock_start)});
    p.log = hardening::slurp(dir + "/log.txt");
    return p;
}

// What the program must do with a changed file.
enum class Outcome {
    plays_voices,   // the whole run, every cue a voice; status 90
    plays_speaker,  // "Sound Blaster not detected.", every cue a tone; status 90
    bad_image,      // one line naming KENO.DAT on the error stream; status 4
    bad_driver,     // "Error locating CT-VOICE.DRV." and where to put it; status 1
    no_voice,       // "Error loading sound file."; status 1
};

void check(const Played& p, Outcome want) {
    ASSERT_FALSE(p.timed_out) << "the program hung";
    ASSERT_EQ(p.signal, 0) << p.describe() << "\n" << p.err;
    switch (want) {
    case Outcome::plays_voices:
        EXPECT_EQ(p.status, 90) << p.err;
        EXPECT_EQ(p.out, "");
        EXPECT_EQ(p.err, "");
        EXPECT_EQ(p.count("voice start"), voices_in_the_run) << p.log;
        EXPECT_EQ(p.count(" tone "), 0);
        EXPECT_NE(p.log.find(" end\n"), std::string::npos) << p.log;
        break;
    case Outcome::plays_speaker:
        EXPECT_EQ(p.status, 90) << p.err;
        EXPECT_EQ(p.out, "\nSound Blaster not detected.");
        EXPECT_EQ(p.err, "");
        EXPECT_EQ(p.count("voice start"), 0);
        EXPECT_GE(p.count(" tone "), voices_in_the_run) << p.log;
        EXPECT_NE(p.log.find(" end\n"), std::string::npos) << p.log;
        break;
    case Outcome::bad_image:
        EXPECT_EQ(p.status, 4);
        EXPECT_EQ(p.out, "");
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
        EXPECT_TRUE(p.err.ends_with("\n")) << p.err;
        EXPECT_NE(p.err.find("KENO.DAT"), std::string::npos) << p.err;
        break;
    case Outcome::bad_driver:
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(p.out,
                  "\nError locating CT-VOICE.DRV.\nPlease place a copy in \"Lumora\"'s directory.");
        EXPECT_EQ(p.err, "");
        break;
    case Outcome::no_voice:
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(p.out, "\nError loading sound file.");
        EXPECT_EQ(p.err, "");
        break;
    }
}

std::string garbage(std::mt19937& random, size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(random());
    return bytes;
}

// The faults every file is put through. The sizes a driver image may have: the card knows its
// driver by the first 15 bytes, and the image must fit 64 KB less 15.
struct Fault {
    std::string name;
    bool missing = false;
    std::string bytes;
    bool directory = false;  // a directory of that name in its place
    bool fifo = false;       // a named pipe with no writer in its place
};

std::vector<Fault> faults(const std::string& file) {
    std::string good = hardening::slurp(data + "/" + file);
    std::mt19937 random(std::hash<std::string>{}(file)&0xFFFFFFu);
    std::uniform_int_distribution<size_t> any_size(1, 2 * good.size() + 1000);
    return {
        {"missing", true, ""},
        {"empty", false, ""},
        {"one byte", false, good.substr(0, 1)},
        {"half", false, good.substr(0, good.size() / 2)},
        {"one byte short", false, good.substr(0, good.size() - 1)},
        {"1 MB of garbage after it", false, good + garbage(random, 1 << 20)},
        {"garbage of its size", false, garbage(random, good.size())},
        {"garbage of any size", false, garbage(random, any_size(random))},
        {"a directory", false, "", true},
        {"a named pipe", false, "", false, true},
    };
}

Outcome expected(const std::string& file, const Fault& f) {
    // A pipe is refused at once, as a missing file is: opening it would wait for a writer.
    if (f.fifo) return expected(file, Fault{"missing", true, ""});
    // A directory opens but cannot be read: the driver is not there, a voice is not loaded.
    if (f.directory)
        return file == "KENO.DAT"       ? Outcome::bad_image
               : file == "CT-VOICE.DRV" ? Outcome::plays_speaker
                                        : Outcome::no_voice;
    if (file == "KENO.DAT") {
        // Bytes after the eleventh block are never read.
        return f.name.starts_with("1 MB") ? Outcome::plays_voices : Outcome::bad_image;
    }
    if (file == "CT-VOICE.DRV") {
        if (f.missing || f.bytes.size() + 15 > 0xFFFF) return Outcome::plays_speaker;
        bool signed_image = f.bytes.size() >= 15 &&
                            f.bytes.substr(0, 15) ==
                                hardening::slurp(data + "/" + file).substr(0, 15);
        return signed_image ? Outcome::plays_voices : Outcome::bad_driver;
    }
    // The voice files are not checked: the card plays what it finds in them.
    return f.missing ? Outcome::no_voice : Outcome::plays_voices;
}

class EveryFile : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryFile, MissingShortOversizedOrGarbageEndsAsTheGameSaysOrPlaysOn) {
    const std::string file = GetParam();
    for (const Fault& f : faults(file)) {
        SCOPED_TRACE(file + ": " + f.name + " (" + std::to_string(f.bytes.size()) + " bytes)");
        std::string dir = data_with(file, [&](const std::string& path) {
            if (f.directory)
                mkdir(path.c_str(), 0755);
            else if (f.fifo)
                mkfifo(path.c_str(), 0644);
            else if (!f.missing)
                hardening::write_file(path, f.bytes);
        });
        check(play(dir), expected(file, f));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, EveryFile, ::testing::ValuesIn(files), [](const auto& info) {
    std::string name = info.param;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
});

TEST(EveryFile, TheUnchangedFilesPlayTheWholeRunWithVoices) {
    check(play(data_with("KENO.DAT",
                         [](const std::string& path) {
                             hardening::write_file(path, hardening::slurp(data + "/KENO.DAT"));
                         })),
          Outcome::plays_voices);
}

// Start-up loads the voices in the order KNODATA4, 2, 3, 1 and stops at the first that fails:
// the ones after it are never opened, which the kernel tells through inotify.
TEST(VoiceFiles, AfterAMissingOneTheLaterOnesAreNotOpened) {
    const std::vector<std::string> order = {"KNODATA4.DAT", "KNODATA2.DAT", "KNODATA3.DAT",
                                            "KNODATA1.DAT"};
    for (size_t missing = 0; missing < order.size(); missing++) {
        SCOPED_TRACE(order[missing] + " missing");
        std::string dir = data_with(order[missing], [](const std::string&) {});
        int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        for (size_t later = missing + 1; later < order.size(); later++)
            ASSERT_GE(inotify_add_watch(watch, (dir + "/" + order[later]).c_str(), IN_OPEN), 0);
        Played p = play(dir);
        char events[4096];
        EXPECT_LE(read(watch, events, sizeof events), 0)
            << "a voice file after the missing one was opened";
        close(watch);
        check(p, Outcome::no_voice);
    }
}

// The latest time a script may give: the clock, the audio stream and the card still count it
// exactly (a sanitizer build would report an overflow), and every voice plays in full.
TEST(Script, AtTheLatestTimeEveryVoicePlaysInFull) {
    std::string dir = data_with("KENO.DAT", [](const std::string& path) {
        hardening::write_file(path, hardening::slurp(data + "/KENO.DAT"));
    });
    hardening::write_file(dir + "/script.txt", script(100'000'000'000 - 30000));
    Ended e = hardening::run({LUMORA_EXE, "--headless", "--data", dir, "--script",
                              dir + "/script.txt", "--log", dir + "/log.txt", "--clock",
                              std::to_string(clock_start)});
    ASSERT_FALSE(e.timed_out);
    EXPECT_EQ(e.status, 90) << e.describe() << "\n" << e.err;
    std::string log = hardening::slurp(dir + "/log.txt");
    EXPECT_NE(log.find(" end\n"), std::string::npos);
    // The pick's voice, from the first click on, for its whole length.
    std::istringstream lines(log.substr(log.find("99999971000 voice start ")));
    long long start = 0, end = 0, frames = 0, rate = 0;
    std::string word;
    ASSERT_TRUE(lines >> start >> word >> word >> frames >> rate >> end >> word >> word) << log;
    EXPECT_EQ(word, "end");
    ASSERT_GT(rate, 0);
    EXPECT_NEAR(double(end - start), frames * 1000.0 / rate, 1.0) << log.substr(0, 400);
}

// The driver under the directory that SOUND names, as a pipe: refused like a missing driver.
TEST(VoiceDriver, APipeUnderTheSoundDirectoryIsNoDriver) {
    std::string dir = data_with("CT-VOICE.DRV", [](const std::string&) {});
    std::string sound = hardening::scratch_dir();
    ASSERT_EQ(mkdir((sound + "/DRV").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((sound + "/DRV/CT-VOICE.DRV").c_str(), 0644), 0);
    hardening::write_file(dir + "/CT-VOICE.DRV", hardening::slurp(data + "/CT-VOICE.DRV"));
    hardening::write_file(dir + "/script.txt", script());
    Played p;
    static_cast<Ended&>(p) = hardening::run(
        {LUMORA_EXE, "--headless", "--data", dir, "--script", dir + "/script.txt", "--log",
         dir + "/log.txt", "--clock", std::to_string(clock_start)},
        {"SOUND=" + sound});
    p.log = hardening::slurp(dir + "/log.txt");
    check(p, Outcome::plays_speaker);
}

// Voice files made to cost: loops that would play for hours, rates no one records, a rate that
// changes at every sample, 16 MB of samples. Each plays at most its longest (30 s of sound,
// 48 kHz at most) and the whole run ends as it always does, long before the run's time limit.
std::string voc_file(const std::vector<std::string>& blocks) {
    std::string bytes = hardening::slurp(data + "/KNODATA1.DAT").substr(0, 26);
    for (const std::string& b : blocks) bytes += b;
    return bytes + '\0';
}

std::string block(uint8_t type, const std::string& body) {
    size_t n = body.size();
    return std::string{char(type), char(n), char(n >> 8), char(n >> 16)} + body;
}

std::string type9(uint32_t rate, const std::string& samples) {
    return block(9, std::string{char(rate), char(rate >> 8), char(rate >> 16), char(rate >> 24), 8,
                                1, 0, 0, 0, 0, 0, 0} +
                        samples);
}

std::string repeat(uint16_t count) {
    return block(6, {char(count), char(count >> 8)});
}

const std::string repeat_end = block(7, "");

struct Hostile {
    const char* name;
    std::string bytes;
};

std::vector<Hostile> hostile_voices() {
    std::string rates;
    for (uint32_t r = 8000; r < 8600; r++) rates += type9(r, "\x90");
    return {
        {"a 1000-byte 22 kHz block repeated 65535 times",
         voc_file({repeat(0xFFFE), type9(22050, std::string(1000, '\x90')), repeat_end})},
        {"an endless loop at 48 kHz",
         voc_file({repeat(0xFFFF), type9(48000, std::string(4000, '\x90')), repeat_end})},
        {"an endless loop at 192 kHz",
         voc_file({repeat(0xFFFF), type9(192000, std::string(4000, '\x90')), repeat_end})},
        {"an endless loop at 1 MHz",
         voc_file({repeat(0xFFFF), block(1, std::string{char(255), 0} + std::string(4000, '\x90')),
                   repeat_end})},
        {"an endless loop at 4 GHz",
         voc_file({repeat(0xFFFF), type9(0xFFFFFFFF, std::string(4000, '\x90')), repeat_end})},
        {"hours of silence", voc_file({repeat(0xFFFE), block(3, {'\xFF', '\xFF', 0}), repeat_end})},
        {"a new rate at every sample, repeated", voc_file({repeat(0xFFFE), rates, repeat_end})},
        {"16 MB of 48 kHz samples", voc_file({type9(48000, std::string(0xFFFFFF - 12, '\x90'))})},
    };
}

TEST(VoiceFiles, HostileOnesPlayAtMostTheLongestVoice) {
    for (const Hostile& h : hostile_voices()) {
        SCOPED_TRACE(h.name);
        Played p = play(data_with("KNODATA2.DAT", [&](const std::string& path) {
            hardening::write_file(path, h.bytes);
        }));
        ASSERT_FALSE(p.timed_out) << "the program hung";
        EXPECT_EQ(p.status, 90) << p.describe() << "\n" << p.err;
        EXPECT_EQ(p.err, "");
        EXPECT_NE(p.log.find(" end\n"), std::string::npos) << p.log;
        std::istringstream lines(p.log);
        long ms, frames, rate;
        std::string kind, what;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            if (!(words >> ms >> kind >> what) || kind != "voice" || what != "start") continue;
            ASSERT_TRUE(words >> frames >> rate) << line;
            EXPECT_LE(rate, 48000) << line;
            if (rate > 0) {
                EXPECT_LE(frames / rate, 30) << line;
            }
        }
    }
}

TEST(VoiceFiles, HostileOnesAreDescribedInFullByTheVoiceTool) {
    for (const Hostile& h : hostile_voices()) {
        SCOPED_TRACE(h.name);
        std::string dir = hardening::scratch_dir();
        hardening::write_file(dir + "/hostile.voc", h.bytes);
        Ended e = hardening::run({LUMORA_VOC_EXE, "info", dir + "/hostile.voc"});
        ASSERT_FALSE(e.timed_out) << "the tool hung";
        EXPECT_EQ(e.status, 0) << e.describe() << "\n" << e.err;
        EXPECT_EQ(std::count(e.out.begin(), e.out.end(), '\n'), 1) << e.out.substr(0, 1000);
    }
}

// A recording given to --replay: every cut of a whole one, garbage and one from a newer version
// end with status 2 and one line, before the game starts; the whole one plays, and as its screen
// checks are made up it says where it went differently and ends with status 6.
TEST(Recordings, ThoseThatAreNotWholeEndWithStatusTwoInOneLine) {
    const std::string whole =
        "# lumora recording 1\n"
        "# clock 5000.250 zone 3600\n"
        "100 key 13 # screen 0000000000000000\n"
        "1000 down 30 30 # screen 0000000000000000\n"
        "1000 up 30 30\n"
        "2000 close\n"
        "# end 2000 status 0 screen 0000000000000000\n";
    std::vector<std::pair<std::string, std::string>> bad;
    for (size_t n = 0; n < whole.size(); n += 7)
        bad.emplace_back("cut at " + std::to_string(n), whole.substr(0, n));
    bad.emplace_back("cut before its last newline", whole.substr(0, whole.size() - 1));
    std::mt19937 random(9);
    for (int i = 0; i < 8; i++) {
        std::string garbage(1 + random() % 4096, '\0');
        for (char& c : garbage) c = char(random());
        bad.emplace_back("garbage " + std::to_string(i), garbage);
    }
    bad.emplace_back("newer", "# lumora recording 7\n" + whole.substr(whole.find('\n') + 1));

    const std::string dir = hardening::scratch_dir();
    for (const auto& [name, text] : bad) {
        SCOPED_TRACE(name);
        hardening::write_file(dir + "/bad.rec", text);
        Ended e = hardening::run(
            {LUMORA_EXE, "--headless", "--data", data, "--replay", dir + "/bad.rec"});
        ASSERT_FALSE(e.timed_out);
        EXPECT_EQ(e.status, 2) << e.describe() << "\n" << e.err;
        EXPECT_EQ(e.out, "");
        EXPECT_EQ(std::count(e.err.begin(), e.err.end(), '\n'), 1) << e.err;
        EXPECT_NE(e.err.find(dir + "/bad.rec"), std::string::npos) << e.err;
    }

    hardening::write_file(dir + "/whole.rec", whole);
    Ended e = hardening::run(
        {LUMORA_EXE, "--headless", "--data", data, "--replay", dir + "/whole.rec"});
    EXPECT_EQ(e.status, 6) << e.describe() << "\n" << e.err;
    EXPECT_EQ(e.err, "lumora: the replay went differently from the recording '" + dir +
                         "/whole.rec' at line 3 (100 ms): the screen is not the one recorded; "
                         "replay it with the version and the data files it was made with\n");

    // Options that do not go with a recording.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{LUMORA_EXE, "--headless", "--record", dir + "/new.rec"},
          {LUMORA_EXE, "--record", dir + "/new.rec", "--replay", dir + "/whole.rec"},
          {LUMORA_EXE, "--headless", "--replay", dir + "/whole.rec", "--clock", "5"},
          {LUMORA_EXE, "--headless", "--replay", dir + "/whole.rec", "--script",
           dir + "/whole.rec"}}) {
        Ended bad_options = hardening::run(args);
        EXPECT_EQ(bad_options.status, 2) << args[2] << " " << args[3] << ": " << bad_options.err;
        EXPECT_EQ(std::count(bad_options.err.begin(), bad_options.err.end(), '\n'), 1);
    }
}

}  // namespace
