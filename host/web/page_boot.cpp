// SPDX-License-Identifier: MIT
// The page's boot: configures the machine on the web back end before any static object is
// constructed (the game's `mouse` talks to the mouse driver from its constructor). The page has
// no command line; the game runs in the directory the page put the data files in. The page's
// address may say where the system clock starts (index.html?clock=SECONDS, as --clock does
// headless), so that a page draws the numbers a script run does.
//
// Every game on the page is recorded, as --record does, to a file the page offers to save once
// the game has ended; a recording the player opened on the page (kept over the reload that
// starts it) is replayed instead, as --replay does in the window.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "host/backend.h"
#include "host/host.h"
#include "host/recording.h"
#include "host/web/web.h"

// The clock's start in seconds from the page's address, or -1 when it gives none.
EM_JS(double, lumora_js_page_clock, (), { return Lumora.pageClock(); });
// Where the page put a recording the player opened, "" when none; whether it fits in `size`
// bytes.
EM_JS(int, lumora_js_replay_path, (char* path, int size), {
    var p = Lumora.replayPath();
    if (lengthBytesUTF8(p) + 1 > size) return 0;
    stringToUTF8(p, path, size);
    return 1;
});
// The file's own name, as messages give it.
EM_JS(const char*, lumora_js_replay_name, (), {
    var name = Lumora.replayName();
    var size = lengthBytesUTF8(name) + 1;
    var at = _malloc(size);
    stringToUTF8(name, at, size);
    return at;
});
// For the page (Lumora.openRecording): the line that refuses a file too large for the page to
// take whole, from its first `size` bytes `head` alone, as the native program refuses it; "" when
// it may be a recording. `name` is the file's own name.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lumora_head_refusal(const char* head, int size,
                                                                const char* name) {
    static std::string& refused = *new std::string;
    refused.clear();
    host::recording::head_is_recording(std::string(head, static_cast<size_t>(size)), name, refused);
    return refused.c_str();
}

namespace {

__attribute__((constructor(101))) void boot() {
    host::Options options;
    double clock = lumora_js_page_clock();
    if (clock >= 0) {
        options.clock = static_cast<int64_t>(clock);
        options.clock_given = true;
    }
    // A file that is not a recording gets the native program's line, and a game of its own.
    char replay[512];
    std::string refused;
    if (lumora_js_replay_path(replay, sizeof replay) && replay[0] != '\0' &&
        host::recording::is_recording(replay, lumora_js_replay_name(), refused)) {
        options.replay = replay;
    } else {
        if (!refused.empty()) std::fprintf(stderr, "%s\n", refused.c_str());
        options.record = "lumora.rec";
    }
    host::set_window_backend(host::make_web_backend);
    host::configure(options);
}

}  // namespace
