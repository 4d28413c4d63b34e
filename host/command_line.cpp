// SPDX-License-Identifier: MIT
// The program's command line: the options of host.h, the help text and the one-line errors.
#include "host/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host.h"

namespace {

const char kHelp[] =
    "Usage: lumora [--data DIR] [--audio FILE.wav] [--record FILE | --replay FILE]\n"
    "       lumora --paytable\n"
    "       lumora --headless [--script FILE] [--clock SECONDS] [--no-mouse] [--log FILE]\n"
    "                         [--audio FILE.wav] [--data DIR]\n"
    "       lumora --headless --replay FILE [--log FILE] [--audio FILE.wav] [--data DIR]\n"
    "\n"
    "Lumora, a keno game: pick 1 to 10 of the 80 numbers with the mouse, put in 1 to 5 coins\n"
    "and press PLAY.\n"
    "\n"
    "Options:\n"
    "  --data DIR        run in DIR and load the game's files from there (default: the current\n"
    "                    directory when it holds KENO.DAT, else where the game was installed)\n"
    "  --audio FILE.wav  also record everything the speaker and the sound card play (the file is\n"
    "                    in place when the run ends; a WAV file holds at most 4 GiB, 12 hours)\n"
    "  --record FILE     write what you do in the window to FILE, a recording that\n"
    "                    'lumora --headless --replay FILE' plays again exactly\n"
    "  --replay FILE     play a recording: in the window at its own pace, for you to watch;\n"
    "                    with --headless the same game byte for byte, saying so when the game\n"
    "                    goes differently from the recording (status 6)\n"
    "  --paytable        print the pay table with the odds of every paying catch, and end\n"
    "  --help            show this text, and end\n"
    "\n"
    "In the window: Alt+Enter toggles fullscreen; F12 saves a PNG screenshot (to\n"
    "$XDG_PICTURES_DIR, else ~/Pictures, else ~). Closing the window or Ctrl+C ends the game.\n"
    "Environment: SOUND=DIR makes the game look for its voice driver as DIR/DRV/CT-VOICE.DRV\n"
    "instead of CT-VOICE.DRV beside its other files; without a driver it plays speaker tones.\n"
    "\n"
    "Headless runner (no window, no audio device, a virtual clock):\n"
    "  --headless        run on the virtual clock, with input from the script\n"
    "  --script FILE     the input events (without it the run ends at the first wait for input)\n"
    "  --clock SECONDS   what the system clock reads at the start (default 0)\n"
    "  --no-mouse        the mouse driver reports no mouse\n"
    "  --log FILE        write the event log to FILE\n"
    "\n"
    "Script: one event a line, 'T VERB ARGS', T the virtual time in milliseconds since the start\n"
    "(0 to 100000000000, about 3 years), never going back; '#' starts a comment; at most 64 MiB.\n"
    "An event is delivered when the clock reaches T. The clock moves on through pauses, through\n"
    "playing sound, and, when the program waits for input with nothing pending, straight to the\n"
    "next event's T. The script is checked before the program starts. Ctrl+C or SIGTERM ends the\n"
    "run as closing the window ends the game, its log and capture complete. Verbs:\n"
    "  key N             a key whose getch code is N (1..255)\n"
    "  key 0:N           an extended key with scan code N (1..255)\n"
    "  move X Y          the mouse moves to X Y (X 0..639, Y 0..479)\n"
    "  down X Y [B]      button B goes down at X Y (B: 0 left, the default; 1 right; 2 centre)\n"
    "  up X Y [B]        button B goes up at X Y\n"
    "  click X Y [B]     down and up at T\n"
    "  shift 0|1         Shift released (0) or held (1)\n"
    "  shot FILE.png     the screen as a person sees it, pointer included\n"
    "  dump FILE         307200 bytes, one colour index a pixel, row by row from the top left\n"
    "  wait              nothing; lets the clock run to T\n"
    "  close             the window is closed: the program ends as it does then\n"
    "Relative file names are taken from the directory lumora was started in.\n"
    "\n"
    "Log: one line an event, 'T KIND ARGS', T in virtual milliseconds:\n"
    "  T tone HZ                  a speaker tone starts\n"
    "  T tone off                 the speaker goes quiet\n"
    "  T voice start FRAMES RATE  the sound card starts a voice (length in frames, sample rate)\n"
    "  T voice end                the voice has ended\n"
    "  T exit STATUS              the program ends\n"
    "  T end                      the script is used up and the program waits for input\n"
    "The same script with the same --clock gives the same log and screens, byte for byte.\n"
    "\n"
    "Exit status:\n"
    "   0  the game ended normally (quit button, window closed, Ctrl+C)\n"
    "   1  voice output failed at start-up\n"
    "   2  a bad command line or script\n"
    "   3  no mouse\n"
    "   4  KENO.DAT is missing, short or damaged\n"
    "   5  no screen for the game window\n"
    "   6  a replay went differently from its recording\n"
    "   7  the run went well but its log, audio capture, a shot or a dump could not be written\n"
    "      (said on the error stream; a shot, a dump or a capture is then not left half-written)\n"
    "  90  headless: the script was used up\n";

[[noreturn]] void usage_error(const std::string& what) {
    std::fprintf(stderr, "lumora: %s; try 'lumora --help'\n", what.c_str());
    std::fflush(stderr);
    std::_Exit(2);
}

// A whole number of seconds from 0 up, digits only.
bool seconds(const std::string& text, long& value) {
    if (text.empty() || text.size() > 15) return false;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

}  // namespace

namespace host {

Options parse_command_line(int argc, char** argv) {
    Options o;
    const char* headless_only = nullptr;
    bool clock_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string name = arg, value;
        bool inline_value = false;
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inline_value = true;
        }
        auto flag = [&]() {
            if (inline_value) usage_error("option '" + name + "' takes no value");
        };
        auto take = [&](const char* what) -> std::string {
            if (inline_value) {
                if (value.empty()) usage_error("option '" + name + "' needs " + what);
                return value;
            }
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                usage_error("option '" + name + "' needs " + what);
            return argv[++i];
        };
        if (name == "--help") {
            flag();
            std::fputs(kHelp, stdout);
            std::fflush(stdout);
            std::_Exit(0);
        } else if (name == "--headless" || name == "--paytable") {
            // The game's main acts on --paytable; printing needs no window and no sound.
            flag();
            o.headless = true;
        } else if (name == "--script") {
            o.script = take("a script file");
            headless_only = "--script";
        } else if (name == "--clock") {
            std::string text = take("a number of seconds");
            if (!seconds(text, o.clock))
                usage_error("--clock '" + text + "' is not a whole number of seconds from 0 up");
            headless_only = "--clock";
            clock_given = true;
        } else if (name == "--no-mouse") {
            flag();
            o.no_mouse = true;
            headless_only = "--no-mouse";
        } else if (name == "--log") {
            o.log = take("a log file");
            headless_only = "--log";
        } else if (name == "--audio") {
            o.audio = take("a .wav file");
        } else if (name == "--data") {
            o.data = take("a directory");
        } else if (name == "--record") {
            o.record = take("a file to record to");
        } else if (name == "--replay") {
            o.replay = take("a recording");
        } else if (arg.rfind('-', 0) == 0 && arg.size() > 1) {
            usage_error("unknown option '" + name + "'");
        } else {
            usage_error("unexpected argument '" + arg + "'");
        }
    }
    if (headless_only && !o.headless)
        usage_error(std::string(headless_only) + " works only with --headless");
    if (!o.record.empty() && o.headless)
        usage_error("--record works only in the window; a headless run is its script already");
    if (!o.record.empty() && !o.replay.empty())
        usage_error("--record and --replay do not go together");
    if (!o.replay.empty() && (!o.script.empty() || clock_given))
        usage_error("--replay brings its own script and clock; leave out --script and --clock");
    return o;
}

}  // namespace host
