// SPDX-License-Identifier: MIT
// Recordings: what the window writes reads back as the same input, clock and end; one that cannot
// be written says so in one line and the run ends with the status of a lost file; a file that is
// not a complete recording is refused in one line; a replay that comes to another screen or end
// says so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <sstream>

#include "host/host.h"
#include "host/recording.h"
#include "host_test_support.h"

namespace {

using host::script::Event;
using host::script::Verb;
using ::testing::ExitedWithCode;
namespace recording = host::recording;

// Builds one input event without its time: the fields not set here stay as Event e{} leaves them,
// and recording::write takes the moment as its own argument. The value comes before the place, the
// other way round from WantEvent, so input(Verb::down, 1, 30, 40) is button 1 at x 30, y 40.
Event input(Verb verb, int value = 0, int x = 0, int y = 0, const char* path = "") {
    Event e{};
    e.verb = verb;
    e.value = value;
    e.x = x;
    e.y = y;
    e.path = path;
    return e;
}

// Takes the file as raw bytes, so that line ends are compared exactly as written. A file that
// cannot be opened gives an empty string, not an error; the searches in the tests below then fail
// and print that empty text.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The recording being written or replayed is held by host::recording, not by the fixture, so it
// would outlive a test. Each test therefore starts from a newly configured headless machine and
// ends with a reset.
class Recording : public ::testing::Test {
protected:
    // The returned script holder is dropped at once. That does no harm here because an empty text
    // makes no file; a test that wants a script keeps its own TempFile.
    void SetUp() override { host_test::configure_headless(""); }
    void TearDown() override { recording::reset(); }

    // A recording of a few inputs of every kind, ended with status 0 at 40.5 ms.
    void record(const std::string& path) {
        // The origin is in milliseconds and the zone in seconds: -18000 is five hours below zero.
        // A failed assertion leaves only this helper, not the calling test, which then goes on to
        // load a file that holds no recording.
        ASSERT_TRUE(recording::start(path, 1766085517250, -18000));
        recording::write(0, input(Verb::key, 13));
        recording::write(5, input(Verb::key_extended, 59));
        recording::write(10, input(Verb::move, 0, 639, 479));
        recording::write(20, input(Verb::down, 1, 30, 40));
        recording::write(20, input(Verb::up, 1, 30, 40));
        recording::write(30, input(Verb::shot, 0, 0, 0, "lumora-20261218-120000.png"));
        recording::write(40, input(Verb::close));
        // write takes milliseconds but finish takes microseconds, so 40500 is half a millisecond
        // after the close at 40. The result is the status the run is to end with, here the
        // program's own 0.
        EXPECT_EQ(recording::finish(40500, 0), 0);
    }
};

// The round trip: start, write and finish make the file, load parses it, and the same inputs must
// come out in the same order, with press and release at the same millisecond kept apart. check and
// finish then play the replay's part.
TEST_F(Recording, ReadsBackWhatTheWindowWrote) {
    host_test::TempFile file("played.rec");
    record(file.path());
    std::string message;
    ASSERT_TRUE(recording::load(file.path(), message)) << message;
    const recording::Recording& r = recording::loaded();
    EXPECT_EQ(r.origin_ms, 1766085517250);
    EXPECT_EQ(r.zone_s, -18000);
    const std::vector<Event> events = host_test::all_events(r.events);
    // The 0 in the second column switches off the comparison of line numbers; the next replay test
    // pins one of them through its message.
    host_test::expect_events(events, {
                                         {0, 0, Verb::key, 0, 0, 13, ""},
                                         {5, 0, Verb::key_extended, 0, 0, 59, ""},
                                         {10, 0, Verb::move, 639, 479, 0, ""},
                                         {20, 0, Verb::down, 30, 40, 1, ""},
                                         {20, 0, Verb::up, 30, 40, 1, ""},
                                         {30, 0, Verb::shot, 0, 0, 0, "lumora-20261218-120000.png"},
                                         {40, 0, Verb::close, 0, 0, 0, ""},
                                     });
    // The screen has not changed: the replay goes as recorded and ends with the recorded status.
    for (const Event& e : events) recording::check(e);
    // Ends are compared in whole milliseconds: 40999 µs and the recorded 40500 µs both count as 40
    // ms, so this is the same end. One microsecond more would make it 41 and a divergence.
    EXPECT_EQ(recording::finish(40999, 0), 0);
}

// start still succeeds when the head cannot be written; the loss is reported on stderr, the
// program carries on, and only its exit status changes. A lost file turns status 0 into 7, while a
// program that ends with 3 keeps its 3.
TEST_F(Recording, AWriteThatFailsIsSaidOnceAndTheRunEndsWithTheStatusOfALostFile) {
    struct Case {
        const char* name;
        bool pipe;  // record into a pipe whose reader goes away after the head, else /dev/full
        int exit_status;  // what the program ends with
        int status;       // what the run ends with
        const char* error;
        const char* what_to_do;
    };
    const char room[] = "free some space or give --record another file";
    const Case cases[] = {
        {"no room for the head", false, 0, 7, "No space left on device", room},
        {"an input after the head", true, 0, 7, "Broken pipe",
         "keep its reader reading to the end, or give --record a file"},
        {"a worse status stays", false, 3, 3, "No space left on device", room},
    };
    // The pipe is made in the run itself, so that its reader is gone when the run closes it.
    const int writer = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The write end of the pipe is reached by name through its descriptor. The number is fixed
        // beforehand because the path is also part of the expected message, which is built outside
        // the child process.
        const std::string path = c.pipe ? "/proc/self/fd/" + std::to_string(writer)
                                        : std::string("/dev/full");
        // The block runs in a child process. SIGPIPE is ignored there, as it would otherwise kill
        // the child before the write could fail with "Broken pipe". The statuses 97, 98 and 99
        // tell a failed setup step from a wrong result. The pattern is anchored at both ends, so
        // the message must come once, before "the game goes on", and nothing may follow at exit.
        EXPECT_EXIT(
            {
                std::signal(SIGPIPE, SIG_IGN);
                int ends[2];
                if (c.pipe && (::pipe(ends) != 0 || ::dup2(ends[1], writer) != writer))
                    std::_Exit(97);
                if (!recording::start(path, 1766085517250, 0)) std::_Exit(99);
                if (c.pipe) {
                    // The head is in the pipe whole when start returns.
                    char head[256];
                    // One read has to find the head already there, clock line included. The child
                    // still holds write ends of the pipe, so if start left the head unwritten this
                    // would block instead of returning 0. Closing the read end afterwards makes
                    // the next write the first to fail.
                    ssize_t n = ::read(ends[0], head, sizeof head);
                    if (n <= 0 ||
                        std::string(head, size_t(n)).find("\n# clock ") == std::string::npos)
                        std::_Exit(98);
                    ::close(ends[0]);
                }
                recording::write(10, input(Verb::key, 13));
                recording::write(20, input(Verb::down, 0, 30, 40));
                std::fprintf(stderr, "the game goes on\n");
                std::exit(c.exit_status);
            },
            ExitedWithCode(c.status),
            "^lumora: cannot write the recording '" + path + "': " + c.error + "; " + c.what_to_do +
                "\nthe game goes on\n$");
    }
}

// The script only changes the Shift state; the recorder has to notice the change when an input is
// written. The shift line then carries that input's time, not the moment Shift moved: the script
// presses it at 0 ms, and the file says 5.
TEST_F(Recording, ShiftIsRecordedWhereItChanges) {
    host_test::TempFile file("shift.rec");
    host_test::TempFile script("shift.txt", "0 shift 1\n10 shift 0\n");
    // Configures again over SetUp's machine, which also puts the clock back to 0. The delays below
    // then reach 5 and 15 ms, one on each side of the release at 10.
    host_test::configure_headless_files(script.path(), "");
    ASSERT_TRUE(recording::start(file.path(), 0, 0));
    host::delay(5);  // Shift goes down
    recording::write(5, input(Verb::down, 0, 1, 1));
    recording::write(6, input(Verb::up, 0, 1, 1));
    host::delay(10);  // and up again
    recording::write(15, input(Verb::key, 13));
    recording::finish(15000, 0);
    const std::string text = slurp(file.path());
    // Searching for both lines as one string proves their order: the Shift state must stand
    // directly before the press it applies to, or a replay would deliver the press without Shift.
    EXPECT_NE(text.find("\n5 shift 1\n5 down 1 1 # screen "), std::string::npos) << text;
    EXPECT_NE(text.find("\n6 up 1 1 # screen "), std::string::npos) << text;
    EXPECT_NE(text.find("\n15 shift 0\n15 key 13 # screen "), std::string::npos) << text;
}

// Covers the two ways a replay can part from its recording: the screen at an input, and the time
// or status at the end.
TEST_F(Recording, ARecordingThatGoesDifferentlySaysWhere) {
    host_test::TempFile file("played.rec");
    record(file.path());
    std::string message;

    // Another screen when the press came (line 6 of the file).
    ASSERT_TRUE(recording::load(file.path(), message)) << message;
    const std::vector<Event> events = host_test::all_events(recording::loaded().events);
    // The screen is still the recorded one here, so this check must stay silent. The capture
    // starts only afterwards, but the exact comparison below would still show a wrong line for the
    // press.
    recording::check(events[0]);
    host::video_memory()[1234] = 9;
    host::video_changed();
    testing::internal::CaptureStderr();
    recording::check(events[3]);
    // The screen differs at the release too, but the exact comparison below allows one message
    // only: the first difference is the one worth reporting.
    recording::check(events[4]);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "lumora: the replay went differently from the recording '" + file.path() +
                        "' at line 6 (20 ms): the screen is not the one recorded; replay it "
                        "with the version and the data files it was made with\n");
    // Time and status match the recorded end, so the result comes from the earlier difference
    // alone: once diverged, a replay cannot end well.
    EXPECT_EQ(recording::finish(40000, 0), recording::kDiverged);

    // The right screens but another end: later, or with another status.
    host::video_memory()[1234] = 0;
    // First one millisecond late with the right status, then on time with status 90. Loading again
    // in each round lets the second end be judged by itself, not as a consequence of the first.
    for (auto [us, status] : {std::pair{41000, 0}, std::pair{40000, 90}}) {
        ASSERT_TRUE(recording::load(file.path(), message)) << message;
        testing::internal::CaptureStderr();
        EXPECT_EQ(recording::finish(us, status), recording::kDiverged);
        said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("at its end: the game ended at " + std::to_string(us / 1000) +
                            " ms with status " + std::to_string(status) +
                            ", the recording at 40 ms with status 0"),
                  std::string::npos)
            << said;
    }
}

// Sounds are gathered between inputs and compared at the next check, so a difference is reported
// at the input that follows it, not at the sound. The same recording::sound serves both sides:
// after start it records, after load it compares.
TEST_F(Recording,
       AReplayWhoseSoundsDifferSaysWhereAndARecordingWithoutSoundsIsCheckedByItsScreens) {
    // Two tones before the press, one more before the end.
    host_test::TempFile file("sounds.rec");
    // The file's lines explain the numbers expected below: two head lines, the key on 3, one
    // sounds line for both tones on 4, the press on 5, another sounds line on 6 and the close on
    // 7.
    ASSERT_TRUE(recording::start(file.path(), 0, 0));
    recording::write(0, input(Verb::key, 13));
    recording::sound(5, "tone 500");
    recording::sound(55, "tone off");
    recording::write(100, input(Verb::down, 0, 30, 40));
    recording::sound(200, "tone 100");
    recording::write(300, input(Verb::close));
    EXPECT_EQ(recording::finish(300000, 0), 0);
    const std::string text = slurp(file.path());

    using Sounds = std::vector<std::pair<int64_t, const char*>>;
    struct Case {
        const char* what;
        Sounds before_press, before_end;
        const char* said;  // "" when the replay goes as recorded
    };
    // The counts run from the start of the recording, not from the last input: with one tone too
    // many before the close, the message says 4 against 3. When the counts agree but a tone ends
    // at 65 instead of 55, the message has to name moments or kinds as the reason.
    const Case cases[] = {
        {"the same sounds", {{5, "tone 500"}, {55, "tone off"}}, {{200, "tone 100"}}, ""},
        {"a tone's off missing",
         {{5, "tone 500"}},
         {{200, "tone 100"}},
         "at line 5 (100 ms): the sounds are not the ones recorded (1 so far, the recording has "
         "2)"},
        {"a tone that ends later",
         {{5, "tone 500"}, {65, "tone off"}},
         {{200, "tone 100"}},
         "at line 5 (100 ms): the sounds are not the ones recorded (2 so far, the recording has "
         "2, at other moments or of other kinds)"},
        {"one more before the end",
         {{5, "tone 500"}, {55, "tone off"}},
         {{200, "tone 100"}, {250, "tone off"}},
         "at line 7 (300 ms): the sounds are not the ones recorded (4 so far, the recording has "
         "3)"},
    };
    // Without its sounds lines (as recorded before they were written) every case goes well.
    std::string old;
    std::istringstream lines(text);
    // Searching backwards from position 0 can match only at the start of a line, so this drops the
    // sounds lines and keeps everything else, screen checks included.
    for (std::string l; std::getline(lines, l);)
        if (l.rfind("# sounds ", 0) != 0) old += l + "\n";
    host_test::TempFile old_file("old.rec", old);
    for (const bool with_sounds : {true, false}) {
        for (const Case& c : cases) {
            std::string message;
            ASSERT_TRUE(recording::load(with_sounds ? file.path() : old_file.path(), message))
                << message;
            const std::vector<Event> events = host_test::all_events(recording::loaded().events);
            testing::internal::CaptureStderr();
            // The order matters: the sounds must be reported between the two checks they were
            // recorded between, or they would be counted at the wrong input.
            recording::check(events[0]);
            for (auto [ms, event] : c.before_press) recording::sound(ms, event);
            recording::check(events[1]);
            for (auto [ms, event] : c.before_end) recording::sound(ms, event);
            recording::check(events[2]);
            // The end is the recorded one in time and status, so a divergence here can come only
            // from the sounds.
            const int status = recording::finish(300000, 0);
            const std::string said = testing::internal::GetCapturedStderr();
            // Without sounds lines there is nothing to compare with, so even the cases with wrong
            // sounds must end with 0 and say nothing.
            const bool differs = with_sounds && *c.said;
            EXPECT_EQ(status, differs ? recording::kDiverged : 0) << c.what;
            if (differs)
                EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
            else
                EXPECT_EQ(said, "") << c.what;
            // TearDown runs once, after all the cases, so each case clears the replay state
            // itself.
            recording::reset();
        }
    }
}

// Each case breaks one thing in an otherwise plausible text, and load must name that fault in a
// message that fits on one line.
TEST_F(Recording, RefusesWhatIsNotACompleteRecordingInOneLine) {
    const std::string head = "# lumora recording 1\n# clock 1766085517.250 zone 3600\n";
    // The final newline is part of a complete end line. A text that stops right after the last
    // digit is refused as cut short.
    const std::string end = "# end 100 status 0 screen 0123456789abcdef\n";
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"empty", "", "is not a Lumora recording"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "is not a Lumora recording"},
        {"a script", "0 key 13\n100 click 30 30\n", "is not a Lumora recording"},
        {"version 0", "# lumora recording 0\n", "is not a Lumora recording"},
        {"newer", "# lumora recording 2\n# clock 1.000 zone 0\n" + end,
         "was recorded by a newer Lumora (recording version 2, this one reads 1)"},
        {"no clock", "# lumora recording 1\n", ":2: the clock line '' does not parse"},
        {"clock words", "# lumora recording 1\n# clock soon zone 0\n" + end,
         ":2: the clock line '# clock soon zone 0' does not parse"},
        {"clock no millis", "# lumora recording 1\n# clock 1766085517 zone 0\n" + end,
         "does not parse"},
        {"clock no zone", "# lumora recording 1\n# clock 1766085517.250\n" + end, "does not parse"},
        {"zone too far", "# lumora recording 1\n# clock 1.000 zone 90000\n" + end,
         "does not parse"},
        {"no end", head + "0 key 13\n", "is cut short: it has no end line"},
        {"cut in the end line", head + "0 key 13\n# end 100 status 0 scr",
         "is cut short: it has no end line"},
        {"cut after the end line's last digit",
         head + "0 key 13\n# end 100 status 0 screen 0123456789abcdef", "is cut short"},
        {"bad screen check in the end", head + "# end 100 status 0 screen xyz\n", "is cut short"},
        {"bad input", head + "0 key 13\n50 jump 1 2\n" + end, ":4: unknown verb 'jump'"},
        {"end before the last input", head + "0 key 13\n500 key 13\n" + end,
         ":5: the end comes before the last input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_test::TempFile file("bad.rec", c.text);
        std::string message;
        EXPECT_FALSE(recording::load(file.path(), message));
        EXPECT_EQ(message.rfind("lumora: ", 0), 0u) << message;
        // The message comes without a newline of its own; whoever prints it has to end the line.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_NE(message.find(file.path()), std::string::npos) << message;
    }

    std::string message;
    EXPECT_FALSE(recording::load("/nonexistent/game.rec", message));
    EXPECT_NE(message.find("cannot read the recording '/nonexistent/game.rec'"), std::string::npos);
    // TempFile creates an ordinary file, which is removed so that a directory can take its unique
    // name. A directory is a case apart from a missing file: on Linux it can be opened for
    // reading, and only the read fails.
    host_test::TempFile dir_name("a-directory");
    std::remove(dir_name.path().c_str());
    ASSERT_EQ(::mkdir(dir_name.path().c_str(), 0700), 0);
    EXPECT_FALSE(recording::load(dir_name.path(), message));
    EXPECT_NE(message.find("cannot read the recording"), std::string::npos) << message;
    ::rmdir(dir_name.path().c_str());
}

// A file too large to take whole is judged by its first bytes: refused as the whole file would be
// when its first line says it is none, let be when that line is a recording's, whatever follows.
TEST_F(Recording, TheHeadAloneRefusesWhatItsFirstLineRefuses) {
    for (const std::string& text :
         {std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), std::string("0 key 13\n100 click 30 30\n"),
          std::string("# lumora recording 2\n# clock 1.000 zone 0\n")}) {
        // The garbage text holds zero bytes, so it is passed as a std::string of known length
        // throughout.
        SCOPED_TRACE(text);
        host_test::TempFile file("big.rec", text);
        std::string whole, head;
        EXPECT_FALSE(recording::is_recording(file.path(), "big.rec", whole));
        // 24 bytes are enough for the first line of each text: the version 2 line takes 21 with
        // its newline, leaving three bytes of the clock line. Both calls get the same display
        // name, so their messages can be compared whole.
        EXPECT_FALSE(recording::head_is_recording(text.substr(0, 24), "big.rec", head));
        EXPECT_EQ(head, whole);
    }
    std::string message;
    // The head may stop anywhere after the version: before its newline, after a CR LF inside the
    // clock line, or in the middle of an input. None of these cuts may count against the file.
    for (const char* head : {"# lumora recording 1", "# lumora recording 1\r\n# clo",
                             "# lumora recording 1\n# clock 1.000 zone 0\n0 key 1"})
        EXPECT_TRUE(recording::head_is_recording(head, "big.rec", message)) << head << message;
}

}  // namespace
