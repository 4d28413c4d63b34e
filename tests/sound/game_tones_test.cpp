// SPDX-License-Identifier: MIT
// The real program in speaker mode (no voice driver in its data directory), through the headless
// runner with --audio: a button's two clicks are 10 ms tones, 250 ms apart, in the capture.
#include <sys/stat.h>

#include <cstdlib>

#include "sound_fixture.h"
#include "tone_spans.h"

using namespace sound_test;

namespace {

TEST(GameTones, ButtonClicksLastTenMsAndStart250MsApart) {
    std::string dir = temp_dir() + "/speaker-game";
    ::mkdir(dir.c_str(), 0755);
    std::string data = LUMORA_DATA;
    for (const char* f :
         {"KENO.DAT", "KNODATA1.DAT", "KNODATA2.DAT", "KNODATA3.DAT", "KNODATA4.DAT"}) {
        ASSERT_EQ(std::system(("cp " + data + "/" + f + " " + dir + "/").c_str()), 0) << f;
    }
    std::string script = dir + "/script";
    {
        std::ofstream s(script);
        s << "100 key 32\n2000 click 428 450\n";  // past the title, then the quit button
    }
    std::string command = std::string(LUMORA_EXE) + " --headless --data " + dir + " --script " +
                          script + " --log " + dir + "/events.log --audio " + dir +
                          "/game.wav > /dev/null 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    host::wav::Sound wav;
    std::string error;
    ASSERT_TRUE(host::wav::read(dir + "/game.wav", wav, error)) << error;
    std::vector<ToneSpan> spans = tone_spans(read_lines(dir + "/events.log"), wav.samples);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].hz, 1000u);
    EXPECT_EQ(spans[1].hz, 500u);
    for (const ToneSpan& s : spans) {
        SCOPED_TRACE(s.hz);
        EXPECT_NEAR(s.length_ms(), 10.0, 0.5);
        EXPECT_NEAR(s.start_ms(), s.logged_ms, 0.5);
    }
    EXPECT_NEAR(spans[1].start_ms() - spans[0].start_ms(), 260.0, 0.5);  // 10 ms tone, then 250 ms
}

}  // namespace
