// SPDX-License-Identifier: MIT
// Reading the headless runner's script: every verb, and the lines it must refuse.
#include <gtest/gtest.h>

#include "host/script.h"
#include "host_test_support.h"

namespace {

using host::script::Event;
using host::script::Verb;

// Feeds script text to the parser and checks both sides of its contract: accepted text becomes a
// list of events, and refused text gives a line number and a message. The first two tests call
// parse on strings in memory, one with a script that uses each verb and one with a table of bad
// lines. The last goes through load, which reads a file and puts the program's name, the path and
// the line before the parser's message, or reports why the file could not be read. The expected
// messages are matched as text, so rewording one in the parser means changing it here too.
TEST(Script, ReadsEveryVerb) {
    // The layout varies on purpose: a tab for a space, a CRLF ending, blanks around a line, a
    // trailing remark and a file name with a space in it. Two events at time 10 show that equal
    // times are accepted.
    const std::string text =
        "# a whole game\n"
        "\n"
        "0 key 13          # leave the title\n"
        "5\tkey 0:59\n"
        "10 move 639 479\n"
        "10 down 0 0\n"
        "20 up 1 2 2\n"
        "30 click 30 30 1\r\n"
        "40 shift 1\n"
        "50 shot out/after game.png\n"
        "60 dump screen.raw\n"
        "   70 wait   \n"
        "80 close\n";
    host::script::Events parsed;
    host::script::Error error{};
    // Stops the test on failure, so that events from a refused script are not compared.
    ASSERT_TRUE(host::script::parse(text, parsed, error)) << error.line << ": " << error.message;
    const std::vector<Event> events = host_test::all_events(parsed);
    host_test::expect_events(events, {
                                         {0, 3, Verb::key, 0, 0, 13, ""},
                                         {5, 4, Verb::key_extended, 0, 0, 59, ""},
                                         {10, 5, Verb::move, 639, 479, 0, ""},
                                         {10, 6, Verb::down, 0, 0, 0, ""},
                                         {20, 7, Verb::up, 1, 2, 2, ""},
                                         {30, 8, Verb::click, 30, 30, 1, ""},
                                         {40, 9, Verb::shift, 0, 0, 1, ""},
                                         {50, 10, Verb::shot, 0, 0, 0, "out/after game.png"},
                                         {60, 11, Verb::dump, 0, 0, 0, "screen.raw"},
                                         {70, 12, Verb::wait, 0, 0, 0, ""},
                                         {80, 13, Verb::close, 0, 0, 0, ""},
                                     });
}

TEST(Script, RefusesBadLinesWithTheirLineNumber) {
    struct Case {
        const char* text;
        int line;
        // A part of the message, which may stand anywhere in it.
        const char* says;
    };
    // Many rows sit just past a limit: x 640 and y 480 are refused, while 639 and 479 pass in the
    // test above.
    const Case cases[] = {
        {"10 jump 1 2\n", 1, "unknown verb 'jump'"},
        {"x key 13\n", 1, "'x' is not a time"},
        {"-5 key 13\n", 1, "'-5' is not a time"},
        {"100 key 13\n50 key 13\n", 2, "the time goes back from 100 to 50"},
        {"# only\n100\n", 2, "has no event"},
        {"1 key 0\n", 1, "key code '0' is out of range"},
        {"1 key 256\n", 1, "key code '256'"},
        {"1 key 0:0\n", 1, "scan code '0'"},
        {"1 key 0:300\n", 1, "scan code '300'"},
        {"1 key\n", 1, "too few values for 'key'; write it as 'T key N' or 'T key 0:N'"},
        {"1 key 1 2\n", 1, "too many values for 'key'"},
        {"1 move 640 0\n", 1, "x '640' is not on the screen"},
        {"1 move 0 480\n", 1, "y '480' is not on the screen"},
        {"1 move -1 0\n", 1, "x '-1'"},
        {"1 move 1.5 0\n", 1, "x '1.5'"},
        {"1 move 10\n", 1, "too few values for 'move'; write it as 'T move X Y'"},
        {"1 click 1 2 3\n", 1, "button '3' is not a mouse button"},
        {"1 down 1 2 0 0\n", 1, "too many values for 'down'; write it as 'T down X Y [B]'"},
        {"1 shift 2\n", 1, "shift '2' is neither 0 nor 1"},
        {"1 shot\n", 1, "'shot' needs FILE.png"},
        {"1 shot picture.bmp\n", 1, "'picture.bmp' is not a .png file name"},
        {"1 dump   # no file\n", 1, "'dump' needs FILE"},
        {"1 wait 5\n", 1, "too many values for 'wait'; write it as 'T wait'"},
        {"99999999999999999 wait\n", 1, "is not a time"},
        // The latest time whose microseconds times the audio rate still fit 63 bits, and one after.
        {"100000000001 wait\n", 1,
         "'100000000001' is not a time; begin the line with the time in milliseconds, from 0 to "
         "100000000000"},
    };
    for (const Case& c : cases) {
        // Made afresh for each row, so that nothing left by the row before can satisfy the checks.
        host::script::Events events;
        host::script::Error error{};
        EXPECT_FALSE(host::script::parse(c.text, events, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.message.find(c.says), std::string::npos)
            << c.text << "gave: " << error.message;
        // Every message says what to do as well: "what is wrong; what to do".
        EXPECT_NE(error.message.find("; "), std::string::npos) << error.message;
    }
}

TEST(Script, LoadNamesTheFileAndLine) {
    host_test::TempFile bad("bad-script.txt", "0 key 13\n\n5 key 999\n");
    host::script::Events events;
    std::string message;
    EXPECT_FALSE(host::script::load(bad.path(), events, message));
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the advice after it open.
    EXPECT_EQ(message.rfind("lumora: " + bad.path() + ":3: key code '999' is out of range; ", 0),
              0u)
        << message;

    EXPECT_FALSE(host::script::load("/nonexistent/script.txt", events, message));
    EXPECT_EQ(message,
              "lumora: cannot read the script '/nonexistent/script.txt': No such file or "
              "directory; give --script a readable file of input events");
    // On Linux a directory can be opened for reading and only the read fails, so a failed read
    // must be reported as well as a failed open.
    EXPECT_FALSE(host::script::load("/", events, message));
    EXPECT_NE(message.find("Is a directory"), std::string::npos) << message;

    // An endless stream is read only up to the limit.
    EXPECT_FALSE(host::script::load("/dev/zero", events, message));
    // A device gives no useful size beforehand, so the limit has to hold on the bytes actually
    // read.
    EXPECT_EQ(message,
              "lumora: the script '/dev/zero' is larger than 64 MiB; give --script a readable "
              "file of input events");
}

}  // namespace
