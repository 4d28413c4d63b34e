// SPDX-License-Identifier: MIT
// The program's command line: the options of host.h, the help text and the one-line errors.
#include "host/command_line.h"

#include <cstdint>
#include <string>

#include "cli/command_line.h"
#include "cli/quote.h"
#include "cli/whole_number.h"
#include "host/host.h"

namespace {

// The player's part first; the headless runner's contract behind it. Every line fits in 80
// columns.
const char kHelp[] =
    "Usage: lumora [OPTION]...\n"
    "       lumora --headless [--script FILE | --replay FILE] [OPTION]...\n"
    "\n"
    "Lumora, a keno game: pick 1 to 10 of the 80 numbers with the mouse or the keys,\n"
    "put in 1 to 5 coins and press PLAY.\n"
    "\n"
    "  --data DIR        run in DIR and load the game's files from there (default:\n"
    "                    the current directory when it holds KENO.DAT, else where\n"
    "                    the game was installed)\n"
    "  --audio FILE.wav  also record everything the speaker and the sound card play\n"
    "                    (the file is in place when the run ends; a WAV file holds\n"
    "                    at most 4 GiB, 12 hours)\n"
    "  --record FILE     write what you do in the window to FILE, a recording that\n"
    "                    'lumora --headless --replay FILE' plays again exactly\n"
    "  --replay FILE     play a recording in the window at its own pace, for you to\n"
    "                    watch (with --headless: see below)\n"
    "  --speak           say what the game shows, for a player who cannot see the\n"
    "                    screen (the window speaks through Speech Dispatcher)\n"
    "  --paytable        print the pay table with the odds of every paying catch\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n"
    "\n"
    "In the window: Alt+Enter or F11 toggles fullscreen; F12 saves a PNG screenshot\n"
    "in the desktop's pictures folder; F2 turns speech on and off. Closing the\n"
    "window or Ctrl+C ends the game.\n"
    "\n"
    "Keys on the board: the arrows move a cursor over the numbers and, below them,\n"
    "the buttons (the pointer goes with it); Enter or Space presses what it is on;\n"
    "typing a number (two digits within a second) goes to it. C puts in a coin,\n"
    "M bets the maximum, P presses PLAY, E erases, Q twice within 2 seconds quits;\n"
    "R reads the payoff chart aloud, S the picks, coins and credits, H these keys.\n"
    "\n"
    "Environment: SOUND=DIR makes the game look for its voice driver as\n"
    "DIR/DRV/CT-VOICE.DRV instead of CT-VOICE.DRV beside its other files; without a\n"
    "driver it plays speaker tones.\n"
    "\n"
    "Exit status:\n"
    "   0  the game ended normally (quit button, window closed, Ctrl+C, SIGTERM,\n"
    "      SIGHUP, SIGPIPE), or its viewer stopped a replay\n"
    "   1  voice output failed at start-up\n"
    "   2  a bad command line or script\n"
    "   3  no mouse\n"
    "   4  KENO.DAT is missing, short or damaged\n"
    "   5  no screen for the game window\n"
    "   6  a replay went differently from its recording\n"
    "   7  the run went well but its log, audio capture, recording, a shot or a dump\n"
    "      could not be written (said on the error stream; a capture, a shot or a\n"
    "      dump is never left half-written)\n"
    "   8  what it printed on standard output could not be written\n"
    "\n"
    "Headless runner (no window, no audio device, a virtual clock):\n"
    "  --headless        run on the virtual clock, with input from the script\n"
    "  --script FILE     the input events, your own file: its shots and dumps go\n"
    "                    anywhere (without it the run ends at the first wait for\n"
    "                    input; '-' reads standard input)\n"
    "  --clock SECONDS   what the system clock reads at the start (default 0)\n"
    "  --no-mouse        the mouse driver reports no mouse\n"
    "  --log FILE        write the event log to FILE ('-': standard output)\n"
    "  --replay FILE     replay a recording: the same game byte for byte, saying so\n"
    "                    when the game goes differently from it (status 6); it\n"
    "                    brings its own script and clock. It runs only what\n"
    "                    --record writes (input, close, shots by a bare name, put\n"
    "                    in the current directory) and refuses the rest (status 2)\n"
    "When the script is used up and the program next waits for input, the run ends\n"
    "with exit status 90.\n"
    "\n"
    "Script: one event a line, 'T VERB ARGS', T the virtual time in milliseconds\n"
    "since the start (0 to 100000000000, about 3 years), never going back; '#'\n"
    "starts a comment; at most 64 MiB, a named pipe read to its end. An event is\n"
    "delivered when the clock reaches T. The clock moves on through pauses, through\n"
    "playing sound, and, when the program waits for input with nothing pending,\n"
    "straight to the next event's T. The script is checked before the program\n"
    "starts. Ctrl+C, SIGTERM, SIGHUP or SIGPIPE ends the run as closing the window\n"
    "ends the game, its log and capture complete, both at the moment it ended\n"
    "(Ctrl+C and SIGTERM also while it waits for a pipe). Verbs:\n"
    "  key N             a key whose getch code is N (1..255)\n"
    "  key 0:N           an extended key with scan code N (1..255)\n"
    "  move X Y          the mouse moves to X Y (X 0..639, Y 0..479)\n"
    "  down X Y [B]      button B goes down at X Y (B: 0 left, the default; 1 right;\n"
    "                    2 centre)\n"
    "  up X Y [B]        button B goes up at X Y\n"
    "  click X Y [B]     down and up at T\n"
    "  shift 0|1         Shift released (0) or held (1)\n"
    "  shot FILE.png     the screen as a person sees it, pointer included\n"
    "  dump FILE         307200 bytes, one colour index a pixel, row by row from the\n"
    "                    top left\n"
    "  wait              nothing; lets the clock run to T\n"
    "  close             the window is closed: the program ends as it does then\n"
    "Relative file names are taken from the directory lumora was started in.\n"
    "\n"
    "Log: one line an event, 'T KIND ARGS', T in virtual milliseconds:\n"
    "  T tone HZ                  a speaker tone starts\n"
    "  T tone off                 the speaker goes quiet\n"
    "  T voice start FRAMES RATE  the sound card starts a voice (its length in\n"
    "                             frames, its sample rate)\n"
    "  T voice end                the voice has ended\n"
    "  T say TEXT                 with --speak: a phrase of what the game shows,\n"
    "                             made at that moment\n"
    "  T exit STATUS              the program ends\n"
    "  T end                      the script is used up and the program waits\n"
    "                             for input\n"
    "The same script with the same --clock gives the same log and screens, byte for\n"
    "byte.\n"
    "\n"
    "More in lumora(6).\n";

// A plain character array, ready without any constructor: the program's boot calls this parser
// ahead of the ordinary constructors, so a namespace-scope object that needs one at run time would
// not exist yet.
constexpr char kProgram[] = "lumora";

// Puts the program's name in front of each complaint made in this file. It must stay [[noreturn]]:
// the parser goes on after a call to it as if the bad case were gone, with no return or else of
// its own.
[[noreturn]] void usage_error(const std::string& what) {
    cli::usage_error(kProgram, what);
}

}  // namespace

namespace host {

// Works in two passes: the loop copies the given options into an Options and notes what the later
// checks need, then the checks refuse combinations that do not fit. Checking after the loop makes
// the order of the options irrelevant: `--script f --headless` is as good as `--headless --script
// f`. Fields with no option here, such as window_icon, keep their defaults for the caller to fill
// in.
Options parse_command_line(int argc, char** argv) {
    // An entry with nullptr is a bare switch; the others name the kind of value they take, which
    // the loop reads from given.value. A new option needs an entry here, a branch in the loop and
    // a line in kHelp. --help and --version have no entry, so the loop has no branch for them.
    const cli::CommandLine line = cli::read(argc, argv, kProgram, kHelp,
                                            {{"--headless", nullptr},
                                             {"--paytable", nullptr},
                                             {"--script", "a script file"},
                                             {"--clock", "a number of seconds"},
                                             {"--no-mouse", nullptr},
                                             {"--log", "a log file"},
                                             {"--audio", "a .wav file"},
                                             {"--data", "a directory"},
                                             {"--record", "a file to record to"},
                                             {"--replay", "a recording"},
                                             {"--speak", nullptr}});
    // Options are the only arguments the program takes. With several stray words only the first is
    // named, since the error ends the run.
    if (!line.operands.empty())
        usage_error("unexpected argument '" + cli::quote(line.operands[0]) + "'");
    Options o;
    // The last option seen that makes sense only on the virtual clock, or null when there was
    // none. `--script a --log b` without --headless leaves "--log" here, so that is the one the
    // error names.
    const char* headless_only = nullptr;
    // Needed beside o.clock because `--clock 0` stores the same 0 as the default. It is a local
    // for the --replay check below; Options::clock_given is a different flag, which this function
    // leaves false.
    bool clock_given = false;
    // The chain has no final else: a name that is in the table but has no branch would be accepted
    // and do nothing. Should an option stand twice in the list, the later value overwrites the
    // earlier one.
    for (const cli::Given& given : line.options) {
        const std::string& name = given.name;
        if (name == "--headless" || name == "--paytable") {
            // The game's main acts on --paytable; printing needs no window and no sound.
            o.headless = true;
        } else if (name == "--script") {
            o.script = given.value;
            headless_only = "--script";
        } else if (name == "--clock") {
            int64_t seconds;
            // `seconds` starts without a value; since usage_error never returns, it is read
            // further down only after the conversion has succeeded.
            if (!cli::whole_number(given.value, seconds))
                usage_error("--clock '" + cli::quote(given.value) +
                            "' is not a whole number of seconds from 0 up");
            o.clock = seconds;
            headless_only = "--clock";
            clock_given = true;
        } else if (name == "--no-mouse") {
            o.no_mouse = true;
            headless_only = "--no-mouse";
        } else if (name == "--log") {
            o.log = given.value;
            headless_only = "--log";
        } else if (name == "--audio") {
            // --audio, like --data, --replay and --speak, leaves headless_only alone, because it
            // works in the window as well as headless.
            o.audio = given.value;
        } else if (name == "--data") {
            o.data = given.value;
        } else if (name == "--record") {
            o.record = given.value;
        } else if (name == "--replay") {
            o.replay = given.value;
        } else if (name == "--speak") {
            o.speak = true;
        }
    }
    // --paytable has set o.headless too, so `--paytable --log f` passes here without --headless.
    // The std::string is needed to join the text: two C strings cannot be added.
    if (headless_only && !o.headless)
        usage_error(std::string(headless_only) + " works only with --headless");
    // An empty path stands for "not given" in this check and the two after it. `--paytable
    // --record f` is refused here as well, since --paytable counts as headless.
    if (!o.record.empty() && o.headless)
        usage_error("--record works only in the window; a headless run is its script already");
    // Reached with --record only for a window run; `--headless --record a --replay b` has already
    // ended at the check above.
    if (!o.record.empty() && !o.replay.empty())
        usage_error("--record and --replay do not go together");
    // In practice this catches headless runs, as --script or --clock without --headless has failed
    // earlier. The headless back end takes its events from the recording whenever there is one, so
    // a script given beside it would be ignored without a word. --log and --no-mouse are still
    // accepted with a replay.
    if (!o.replay.empty() && (!o.script.empty() || clock_given))
        usage_error("--replay brings its own script and clock; leave out --script and --clock");
    // Paths go back as they were typed, and none has been opened here: a script that is missing or
    // malformed comes to light only when the back end loads it.
    return o;
}

}  // namespace host
