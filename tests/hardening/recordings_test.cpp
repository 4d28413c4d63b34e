// SPDX-License-Identifier: MIT
// Recordings from strangers, under the real program: a replay runs only what --record writes,
// refuses the rest before the game starts in one printable line, only creates new pictures in
// the folder it runs in (at most 1000, never through or over what is there), reads no more than
// its limit into bounded memory, reads a pipe as a stream and ends on Ctrl+C, SIGTERM, SIGHUP or
// SIGPIPE while it waits for one. Every message of the program that names a path shows it whole
// and printable.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/quote.h"
#include "run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kHead = "# lumora recording 1\n# clock 1000.000 zone 0\n0 key 13\n";
const std::string kFoot = "# end 500 status 0 screen 0000000000000000\n";
// The end of a recording whose input runs longer.
const std::string kLateFoot = "# end 99999999 status 0 screen 0000000000000000\n";

// A message as these runs must give it: one line of printable ASCII (the cut's "…" aside),
// short whatever it quotes.
void expect_one_printable_line(const std::string& err, const std::string& what) {
    ASSERT_FALSE(err.empty()) << what;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << what << ": " << err;
    EXPECT_LT(err.size(), 400u) << what;
    std::string rest = err.substr(0, err.size() - 1);
    for (size_t at; (at = rest.find("\xe2\x80\xa6")) != std::string::npos;) rest.erase(at, 3);
    for (unsigned char c : rest) EXPECT_TRUE(c >= ' ' && c <= '~') << what << ": byte " << int(c);
}

// Every file under `dir`, as paths relative to it.
std::set<std::string> files_under(const std::string& dir) {
    std::set<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_directory()) found.insert(fs::relative(e.path(), dir).string());
    return found;
}

struct Hostile {
    const char* name;
    std::string recording;  // the file's bytes; "" with `path` for a file that is there already
    std::string path;       // given to --replay instead of the file written, when not empty
    int status;
    std::string said;                 // the error stream holds this
    bool window = false;              // the window's replay (no display: it must refuse first)
    std::set<std::string> left = {};  // what the run may leave in its folder besides the file
};

// A run folder (the program's current directory) inside a folder of its own; OUT stands for
// the latter in a case's recording.
std::string with_base(std::string text, const std::string& base) {
    for (size_t at; (at = text.find("OUT")) != std::string::npos;) text.replace(at, 3, base);
    return text;
}

// `n` shot lines of the picture `name`, a millisecond apart from 100 on.
std::string shots(int n, const std::string& name) {
    std::string lines;
    for (int i = 0; i < n; ++i) lines += std::to_string(100 + i) + " shot " + name + "\n";
    return lines;
}

TEST(HostileRecording, IsRefusedInOnePrintableLineAndWritesNothingOutsideItsFolder) {
    const std::string long_verb(1 << 20, 'x');
    const std::vector<Hostile> cases = {
        {"dump to an absolute path", kHead + "100 dump OUT/x.txt\n" + kFoot, "", 2,
         "evil.rec:4: a dump of the screen to 'OUT/x.txt', which lumora --record never writes"},
        {"dump by a bare name", kHead + "100 dump x.txt\n" + kFoot, "", 2,
         "evil.rec:4: a dump of the screen to 'x.txt'"},
        {"dump in a recording cut short", kHead + "100 dump OUT/x.txt\n", "", 2,
         "evil.rec:4: a dump of the screen"},
        {"shot up a folder", kHead + "100 shot ../x.png\n" + kFoot, "", 2,
         "evil.rec:4: a shot into a folder, '../x.png'"},
        {"shot to an absolute path", kHead + "100 shot OUT/x.png\n" + kFoot, "", 2,
         "evil.rec:4: a shot into a folder, 'OUT/x.png'"},
        {"shot into a folder below", kHead + "100 shot sub/x.png\n" + kFoot, "", 2,
         "a shot into a folder, 'sub/x.png'"},
        {"window replay of a dump", kHead + "100 dump OUT/x.txt\n" + kFoot, "", 2,
         "evil.rec:4: a dump of the screen to 'OUT/x.txt'", true},
        {"window replay of a shot up a folder", kHead + "100 shot ../x.png\n" + kFoot, "", 2,
         "a shot into a folder, '../x.png'", true},
        {"a wait, which --record never writes", kHead + "100 wait\n" + kFoot, "", 2,
         "evil.rec:4: a 'wait', which lumora --record never writes"},
        {"a click, which --record never writes", kHead + "100 click 30 30\n" + kFoot, "", 2,
         "evil.rec:4: a 'click', which lumora --record never writes"},
        {"a shot more than a replay writes", kHead + shots(1001, "a.png") + kLateFoot, "", 2,
         "evil.rec:1004: shot 1001, more than the 1000 pictures a replay writes at most"},
        {"NUL in a shot's name", kHead + std::string("100 shot a\0b.png\n", 17) + kFoot, "", 2,
         "evil.rec:4: the file name 'a\\x00b.png' holds a NUL byte"},
        {"terminal escapes as a verb", kHead + "100 \x1b]0;owned\x07\x1b[2J 1\n" + kFoot, "", 2,
         "evil.rec:4: unknown verb '\\x1b]0;owned\\x07\\x1b[2J'"},
        {"escapes in the clock line", "# lumora recording 1\n# clock \x1b[2J\23331m\n" + kFoot, "",
         2, "evil.rec:2: the clock line '# clock \\x1b[2J\\x9b31m' does not parse"},
        {"a verb of 1 MiB", kHead + "100 " + long_verb + "\n" + kFoot, "", 2,
         "unknown verb '" + std::string(72, 'x') + "\xe2\x80\xa6'"},
        {"a line of 1 MiB without an end", kHead + "100 key " + long_verb, "", 2, "is cut short"},
        {"over 64 MiB", "", "OUT/big.rec", 2,
         "lumora: the recording 'OUT/big.rec' is larger than 64 MiB"},
        {"an endless device", "", "/dev/zero", 2,
         "lumora: the recording '/dev/zero' is larger than 64 MiB"},
        {"an empty device", "", "/dev/null", 2, "lumora: '/dev/null' is not a Lumora recording"},
        {"a folder", "", "OUT", 2, "lumora: cannot read the recording 'OUT': Is a directory"},
        {"a name that drives the terminal", "", "OUT/\x1b[2J.rec", 2,
         "lumora: cannot read the recording 'OUT/\\x1b[2J.rec': No such file or directory"},
        // What --record writes is replayed: the shot lands in the run's folder (the made-up end
        // line makes it go differently at its end).
        {"a shot by a bare name",
         kHead + "100 shot ok.png\n" + kFoot,
         "",
         6,
         "at its end",
         false,
         {"ok.png"}},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = hardening::scratch_dir("hostile");
        const std::string run = base + "/run";
        fs::create_directory(run);
        std::set<std::string> expected = {"run/evil.rec"};
        hardening::write_file(run + "/evil.rec", with_base(c.recording, base));
        if (c.path == "OUT/big.rec") {
            // Sparse: 64 MiB and one byte of zeros.
            int fd = ::open((base + "/big.rec").c_str(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, (off_t{64} << 20) + 1), 0);
            ::close(fd);
            expected.insert("big.rec");
        }
        const std::string path = c.path.empty() ? "evil.rec" : with_base(c.path, base);
        std::vector<std::string> args = {"/bin/sh", "-c", "cd \"$1\" && shift && exec \"$@\"",
                                         "sh",      run,  LUMORA_EXE};
        if (!c.window) args.push_back("--headless");
        for (const char* a : {"--data", LUMORA_DATA, "--replay"}) args.emplace_back(a);
        args.push_back(path);
        hardening::Ended e = hardening::run(args,
                                            {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
        EXPECT_EQ(e.describe(), "status " + std::to_string(c.status)) << e.err;
        EXPECT_NE(e.err.find(with_base(c.said, base)), std::string::npos) << e.err;
        expect_one_printable_line(e.err, c.name);
        for (const std::string& f : c.left) expected.insert("run/" + f);
        EXPECT_EQ(files_under(base), expected);
    }
}

// What a folder holds, by path below it: each file's kind, and a plain file's bytes or a link's
// target.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> held;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string at = fs::relative(e.path(), dir).string();
        const fs::file_status st = e.symlink_status();
        held[at] = fs::is_symlink(st)     ? "link to " + fs::read_symlink(e.path()).string()
                   : fs::is_fifo(st)      ? "pipe"
                   : fs::is_directory(st) ? "folder"
                                          : "file " + hardening::slurp(e.path().string());
    }
    return held;
}

// A replay's shot only creates a new picture in the folder it runs in: whatever has the shot's
// name there already is neither opened, followed nor replaced. The shot takes the next free name,
// and one line says so, and whether what is there shows the same picture (the screenshot a bug's
// reporter sent with the recording, saved beside it).
TEST(HostileRecording, AShotCreatesOnlyANewPictureWhateverItsFolderHolds) {
    // The replay's own picture at the shot, and another one: the title screen.
    const std::string pictures = hardening::scratch_dir("pictures");
    hardening::write_file(pictures + "/evil.rec", kHead + "100 shot a.png\n" + kFoot);
    hardening::write_file(pictures + "/title.txt", "0 shot title.png\n");
    for (const char* how : {"--replay evil.rec", "--script title.txt"})
        hardening::run({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" --headless --data \"$3\" $4",
                        "sh", pictures, LUMORA_EXE, LUMORA_DATA, how});
    const std::string same = hardening::slurp(pictures + "/a.png");
    const std::string title = hardening::slurp(pictures + "/title.png");
    ASSERT_FALSE(same.empty());
    ASSERT_FALSE(title.empty());
    ASSERT_NE(same, title);

    const std::string taken_by = "'a.png' is there already and ";
    const std::string other = taken_by + "is not this shot's picture; the shot went to 'a-2.png'";
    struct Folder {
        const char* name;
        // Makes what the run folder `run` (and the folder `base` it is in) hold.
        std::function<void(const std::string& run, const std::string& base)> make;
        std::string said;              // the line about the name; "" for none
        std::string went = "a-2.png";  // the new picture
        std::string shot = "a.png";    // the name the recording gives it
    };
    const Folder folders[] = {
        {"nothing there", [](auto&, auto&) {}, "", "a.png"},
        {"a link to a file outside",
         [](auto& run, auto& base) {
             hardening::write_file(base + "/victim", "precious");
             fs::create_symlink(base + "/victim", run + "/a.png");
         },
         other},
        {"a link to the same picture outside, not followed to compare it",
         [&](auto& run, auto& base) {
             hardening::write_file(base + "/same.png", same);
             fs::create_symlink(base + "/same.png", run + "/a.png");
         },
         other},
        {"a link to a pipe outside",
         [](auto& run, auto& base) {
             ASSERT_EQ(::mkfifo((base + "/pipe").c_str(), 0600), 0);
             fs::create_symlink(base + "/pipe", run + "/a.png");
         },
         other},
        {"a link to nowhere",
         [](auto& run, auto& base) { fs::create_symlink(base + "/nothing", run + "/a.png"); },
         other},
        {"a file of the name",
         [](auto& run, auto&) { hardening::write_file(run + "/a.png", "not a picture"); }, other},
        {"a file of the name in capitals",
         [](auto& run, auto&) { hardening::write_file(run + "/X.PNG", "photo"); },
         "'X.PNG' is there already and is not this shot's picture; the shot went to 'X-2.PNG'",
         "X-2.PNG", "X.PNG"},
        {"the reporter's screenshot of the same picture",
         [&](auto& run, auto&) { hardening::write_file(run + "/a.png", same); },
         taken_by + "shows the same picture as this shot; the shot went to 'a-2.png'"},
        {"the reporter's screenshot of another picture",
         [&](auto& run, auto&) { hardening::write_file(run + "/a.png", title); }, other},
        {"a pipe", [](auto& run, auto&) { ASSERT_EQ(::mkfifo((run + "/a.png").c_str(), 0600), 0); },
         other},
        {"a folder", [](auto& run, auto&) { fs::create_directory(run + "/a.png"); }, other},
        {"the name and the next taken",
         [&](auto& run, auto&) {
             hardening::write_file(run + "/a.png", same);
             hardening::write_file(run + "/a-2.png", same);
         },
         taken_by + "shows the same picture as this shot; the shot went to 'a-3.png'", "a-3.png"},
    };
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.name);
        const std::string base = hardening::scratch_dir("folder");
        const std::string run = base + "/run";
        fs::create_directory(run);
        hardening::write_file(run + "/evil.rec", kHead + "100 shot " + f.shot + "\n" + kFoot);
        f.make(run, base);
        std::map<std::string, std::string> want = snapshot(base);
        hardening::Ended e = hardening::run(
            {"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" --headless --data \"$3\" --replay evil.rec",
             "sh", run, LUMORA_EXE, LUMORA_DATA},
            {}, 20);
        // The made-up end line makes it go differently at its end.
        EXPECT_EQ(e.describe(), "status 6") << e.err;
        const size_t line = e.err.find("lumora: evil.rec:4: ");
        if (f.said.empty()) {
            EXPECT_EQ(line, std::string::npos) << e.err;
        } else {
            EXPECT_EQ(e.err.substr(0, e.err.find('\n') + 1),
                      "lumora: evil.rec:4: " + f.said + "\n");
        }
        const std::string picture = hardening::slurp(run + "/" + f.went);
        EXPECT_EQ(picture, same) << "the shot is not where it went";
        want["run/" + f.went] = "file " + picture;
        EXPECT_EQ(snapshot(base), want) << "what was there changed";
    }
}

// The most pictures a replay writes, all of one name: each goes to the next free name.
TEST(HostileRecording, AReplayWritesItsThousandPicturesEachUnderANewName) {
    const std::string run = hardening::scratch_dir("thousand");
    hardening::write_file(run + "/evil.rec", kHead + shots(1000, "a.png") + kLateFoot);
    hardening::Ended e = hardening::run(
        {"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" --headless --data \"$3\" --replay evil.rec",
         "sh", run, LUMORA_EXE, LUMORA_DATA},
        {}, 120);
    EXPECT_EQ(e.describe(), "status 6") << e.err.substr(0, 400);
    std::set<std::string> want = {"evil.rec", "a.png"};
    for (int n = 2; n <= 1000; ++n) want.insert("a-" + std::to_string(n) + ".png");
    EXPECT_EQ(files_under(run), want);
    EXPECT_NE(e.err.find("lumora: evil.rec:1003: 'a.png' is there already and shows the same "
                         "picture as this shot; the shot went to 'a-1000.png'\n"),
              std::string::npos);
}

// The largest recording read, of the lines that cost most to hold (each with a screen check), and
// a script as large: each is held in a bounded part of memory, not many times its size.
TEST(HostileRecording, TheLargestRecordingOrScriptIsHeldInBoundedMemory) {
    if (std::string(LUMORA_SANITIZE) != "") GTEST_SKIP() << "a sanitizer's memory is its own";
    const std::string dir = hardening::scratch_dir("largest");
    std::string text = kHead;
    std::string script;
    const size_t limit = size_t{64} << 20;
    for (int i = 0;; ++i) {
        const std::string line = std::to_string(1000 + i) + " move " + std::to_string(i % 640) +
                                 " " + std::to_string(i / 640 % 480);
        const std::string checked = line + " # screen 0123456789abcdef\n";
        if (text.size() + checked.size() + kLateFoot.size() > limit) break;
        text += checked;
        script += line + "\n";
    }
    text += kLateFoot;
    hardening::write_file(dir + "/largest.rec", text);
    hardening::write_file(dir + "/largest.txt", script);
    for (const char* option : {"--replay", "--script"}) {
        SCOPED_TRACE(option);
        const std::string file = dir + (option[2] == 'r' ? "/largest.rec" : "/largest.txt");
        hardening::Ended e = hardening::run(
            {LUMORA_EXE, "--headless", "--data", LUMORA_DATA, option, file}, {}, 240);
        EXPECT_EQ(e.describe(), option[2] == 'r' ? "status 6" : "status 90") << e.err;
        EXPECT_LE(e.peak_kib, 256 * 1024) << "peak resident memory";
    }
}

// The runner's own script from standard input: it keeps a script's powers (a shot anywhere).
TEST(HostileRecording, ScriptFromStandardInputRunsAsAFileDoes) {
    const std::string dir = hardening::scratch_dir("stdin");
    const std::string pipeline =
        "printf '0 key 13\\n100 shot %s/a.png\\n' \"$1\" | "
        "exec \"$2\" --headless --data \"$3\" --script -";
    hardening::Ended e = hardening::run(
        {"/bin/sh", "-c", pipeline, "sh", dir, LUMORA_EXE, LUMORA_DATA});
    EXPECT_EQ(e.describe(), "status 90") << e.err;
    EXPECT_EQ(files_under(dir), std::set<std::string>{"a.png"});
}

// `head`, comment lines and `foot`: `size` bytes in all.
std::string padded(const std::string& head, size_t size, const std::string& foot) {
    std::string text = head;
    while (text.size() + foot.size() < size) {
        const size_t rest = size - foot.size() - text.size();
        const size_t line = rest < 2048 ? rest : 1024;  // the last line never of one byte
        text += "#" + std::string(line - 2, 'x') + "\n";
    }
    return text + foot;
}

// The limit is the size a file may have: a script or a recording of 64 MiB is read whole, one
// of a byte more is refused, from a file and from standard input alike.
TEST(HostileRecording, SixtyFourMiBAreReadAndOneByteMoreIsRefused) {
    struct Way {
        const char* name;
        std::string how;  // the program's options; "$1" is the file
        std::string head, foot;
        int status;  // what a whole file gives
    };
    const Way ways[] = {
        {"a script", "--script \"$1\"", "0 key 13\n", "100 wait\n", 90},
        {"a script from standard input, a pipe", "--script - < <(cat \"$1\")", "0 key 13\n",
         "100 wait\n", 90},
        // The foot's screen is no screen the game shows: the replay goes otherwise at its end.
        {"a recording", "--replay \"$1\"", kHead, kFoot, 6},
    };
    const size_t limit = size_t{64} << 20;
    const std::string dir = hardening::scratch_dir("limit");
    for (const Way& w : ways) {
        for (size_t size : {limit, limit + 1}) {
            SCOPED_TRACE(std::string(w.name) + " of " + std::to_string(size) + " bytes");
            const std::string file = dir + "/file";
            hardening::write_file(file, padded(w.head, size, w.foot));
            hardening::Ended e = hardening::run({"/bin/bash", "-c",
                                                 "exec \"$2\" --headless --data \"$3\" " + w.how,
                                                 "bash", file, LUMORA_EXE, LUMORA_DATA});
            const bool refused = e.err.find("is larger than 64 MiB") != std::string::npos;
            EXPECT_EQ(refused, size > limit) << e.err;
            EXPECT_EQ(e.describe(), "status " + std::to_string(size > limit ? 2 : w.status))
                << e.err;
        }
    }
    std::filesystem::remove(dir + "/file");
}

pid_t start(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The program starts with the signals sent at their default action, whatever this test's own
    // runner ignores (SIGPIPE, often): it is to take them itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t taken;
    sigemptyset(&taken);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&taken, sig);
    posix_spawnattr_setsigdefault(&attributes, &taken);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ), 0);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

int wait_status(pid_t pid) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A named pipe with a writer that never writes: the runner waits, and Ctrl+C, SIGTERM, SIGHUP or
// SIGPIPE ends it with status 0, as they end a game; written to, it is read as a stream.
TEST(HostileRecording, NamedPipeIsReadAsAStreamAndASignalEndsTheWait) {
    for (const char* option : {"--script", "--replay"}) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
            SCOPED_TRACE(std::string(option) + " " + strsignal(sig));
            const std::string fifo = hardening::scratch_dir("fifo") + "/in";
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            pid_t pid = start({LUMORA_EXE, "--headless", "--data", LUMORA_DATA, option, fifo});
            // Opening for writing waits for the reader: the runner has the pipe open, its signals
            // taken, and waits for what comes through it.
            int writer = ::open(fifo.c_str(), O_WRONLY);
            ASSERT_GE(writer, 0);
            ::kill(pid, sig);
            EXPECT_EQ(wait_status(pid), 0);
            ::close(writer);
        }
        SCOPED_TRACE(std::string(option) + " written to");
        const std::string dir = hardening::scratch_dir("fifo");
        const std::string fifo = dir + "/in";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const bool script = std::string(option) == "--script";
        hardening::Ended e = hardening::run(
            {"/bin/sh", "-c",
             "printf '%s' \"$4\" >\"$1\" & exec \"$2\" --headless --data \"$3\" $5 \"$1\"", "sh",
             fifo, LUMORA_EXE, LUMORA_DATA,
             script ? "0 key 13\n100 wait\n" : kHead + "100 dump x.txt\n" + kFoot, option});
        EXPECT_EQ(e.describe(), script ? "status 90" : "status 2") << e.err;
        if (!script) {
            EXPECT_NE(e.err.find("a dump of the screen to 'x.txt'"), std::string::npos) << e.err;
        }
        EXPECT_EQ(files_under(dir), std::set<std::string>{"in"});
    }
}

// Every message of the program that names a path, with paths made to drive the terminal and
// longer than a quote of a file's text may be: each shows it in printable characters, a path
// given on the command line whole, a name from a file's text cut short as that text is.
TEST(HostileRecording, EveryMessageThatNamesAPathQuotesIt) {
    // In a file's line no name can hold a line end; in a path on the command line anything goes.
    const std::string in_file = std::string(80, 'n') + "\x1b]0;owned\x07\x1b[2J\x9b";
    const std::string hostile = in_file + "\n";
    // A path given on the command line shows whole; a name from a file's text, cut short.
    auto q = [](const std::string& path) { return cli::quote_path(path); };
    auto t = [](const std::string& text) { return cli::quote(text); };
    // A script's or a recording's line with the verb 'jump', the file's path quoted whole.
    auto jump_at = [&](const std::string& path, int line) {
        return "lumora: " + q(path) + ":" + std::to_string(line) +
               ": unknown verb 'jump'; use key, move, down, up, click, shift, shot, dump, wait or "
               "close";
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;  // after the program's, --data and the data folder
        int status;
        std::string said;  // a whole line of the error stream
    };
    const std::string dir = hardening::scratch_dir("paths");
    const std::string p = dir + "/" + hostile;  // the hostile path, a file in the folder
    const std::string missing = dir + "/missing/" + hostile;
    auto file = [&](const std::string& name, const std::string& bytes) {
        const std::string path = dir + "/" + name;
        hardening::write_file(path, bytes);
        return path;
    };
    auto sparse = [&](const std::string& name) {
        const std::string path = dir + "/" + name;
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        EXPECT_EQ(::ftruncate(fd, (off_t{64} << 20) + 1), 0);
        ::close(fd);
        return path;
    };
    auto to_full = [&](const std::string& name) {
        const std::string path = dir + "/" + name;
        fs::create_symlink("/dev/full", path);
        return path;
    };
    const std::string shot_in_missing = dir + "/missing-" + in_file + "/x.png";
    const std::string script = file(hostile + ".txt", "0 shot " + shot_in_missing + "\n");
    const std::string bmp = file(hostile + "-bmp.txt", "0 shot " + in_file + ".bmp\n");
    const std::string bad = file(hostile + "-bad.txt", "0 jump\n");
    const std::string big_script = sparse(hostile + "-big.txt");
    const std::string big = sparse(hostile + "-big.rec");
    const std::string not_one = file(hostile + "-not.rec", "hello\n");
    const std::string newer = file(hostile + "-new.rec", "# lumora recording 9\n");
    const std::string clock = file(hostile + "-clock.rec", "# lumora recording 1\n# clock x\n");
    const std::string dump = file(hostile + "-dump.rec",
                                  kHead + "100 dump " + in_file + "\n" + kFoot);
    const std::string folder = file(hostile + "-folder.rec",
                                    kHead + "100 shot sub/" + in_file + ".png\n" + kFoot);
    const std::string cut = file(hostile + "-cut.rec", kHead);
    const std::string jump = file(hostile + "-jump.rec", kHead + "100 jump\n" + kFoot);
    const std::string late = file(hostile + "-late.rec", kHead + "600 key 13\n" + kFoot);
    const std::string diverged = file(hostile + "-diverged.rec", kHead + kFoot);
    const std::string taken = file(hostile + "-taken.rec",
                                   kHead + "100 shot " + in_file + ".png\n" + kFoot);
    file(in_file + ".png", "taken");
    const std::string log_full = to_full(hostile + ".log");
    const std::string wav_full = to_full(hostile + ".wav");
    const std::string quiet = file("quiet.txt", "0 key 13\n");
    const Case cases[] = {
        {"a script that cannot be read",
         {"--headless", "--script", p},
         2,
         "lumora: cannot read the script '" + q(p) +
             "': No such file or directory; give "
             "--script a readable file of input events"},
        {"a script too large",
         {"--headless", "--script", big_script},
         2,
         "lumora: the script '" + q(big_script) +
             "' is larger than 64 MiB; give --script a "
             "readable file of input events"},
        {"a script's bad line", {"--headless", "--script", bad}, 2, jump_at(bad, 1)},
        {"a script's shot that is not a PNG",
         {"--headless", "--script", bmp},
         2,
         "lumora: " + q(bmp) + ":1: '" + t(in_file + ".bmp") +
             "' is not a .png file name; name the shot FILE.png"},
        {"a script's shot that cannot be written",
         {"--headless", "--script", script},
         7,
         "lumora: " + q(script) + ":1: cannot write '" + t(shot_in_missing) +
             "': No such file or directory; check that its directory exists and can be written"},
        {"a recording that cannot be read",
         {"--headless", "--replay", p},
         2,
         "lumora: cannot read the recording '" + q(p) +
             "': No such file or directory; give "
             "--replay a file that lumora --record wrote"},
        {"a recording too large",
         {"--headless", "--replay", big},
         2,
         "lumora: the recording '" + q(big) +
             "' is larger than 64 MiB; give --replay a file "
             "that lumora --record wrote"},
        {"not a recording",
         {"--headless", "--replay", not_one},
         2,
         "lumora: '" + q(not_one) +
             "' is not a Lumora recording; give --replay a file that "
             "lumora --record wrote"},
        {"a newer recording",
         {"--headless", "--replay", newer},
         2,
         "lumora: '" + q(newer) +
             "' was recorded by a newer Lumora (recording version 9, this "
             "one reads 1); replay it with that version"},
        {"a recording's clock",
         {"--headless", "--replay", clock},
         2,
         "lumora: " + q(clock) +
             ":2: the clock line '# clock x' does not parse; it reads '# "
             "clock SECONDS.MMM zone SECONDS', as lumora --record writes it"},
        {"a recording's dump",
         {"--headless", "--replay", dump},
         2,
         "lumora: " + q(dump) + ":4: a dump of the screen to '" + t(in_file) +
             "', which lumora --record never writes; a replay runs only what it writes, so ask "
             "whoever made the file for the recording itself"},
        {"a recording's shot into a folder",
         {"--headless", "--replay", folder},
         2,
         "lumora: " + q(folder) + ":4: a shot into a folder, '" + t("sub/" + in_file + ".png") +
             "', which lumora --record never writes; a replay runs only what it writes, so "
             "ask whoever made the file for the recording itself"},
        {"a recording cut short",
         {"--headless", "--replay", cut},
         2,
         "lumora: '" + q(cut) +
             "' is cut short: it has no end line, as when the game that made "
             "it did not end; 'lumora --headless --script " +
             q(cut) + "' plays what it holds"},
        {"a recording's bad line", {"--headless", "--replay", jump}, 2, jump_at(jump, 4)},
        {"a recording's end before its input",
         {"--headless", "--replay", late},
         2,
         "lumora: " + q(late) +
             ":5: the end comes before the last input; the recording is "
             "damaged"},
        {"a replay that goes differently",
         {"--headless", "--replay", diverged},
         6,
         "lumora: the replay went differently from the recording '" + q(diverged) +
             "' at its end: the game ended at 0 ms with status 90, the recording at 500 ms with "
             "status 0; replay it with the version and the data files it was made with"},
        {"a replay's shot whose name is taken",
         {"--headless", "--replay", taken},
         6,
         "lumora: " + q(taken) + ":4: '" + t(in_file + ".png") +
             "' is there already and is not this shot's picture; the shot went to '" +
             t(in_file + "-2.png") + "'"},
        {"a log that cannot be created",
         {"--headless", "--script", quiet, "--log", missing},
         2,
         "lumora: cannot create the log '" + q(missing) +
             "': No such file or directory; give "
             "--log a file that can be written"},
        {"a log that cannot be written",
         {"--headless", "--script", quiet, "--log", log_full},
         7,
         "lumora: cannot write the log '" + q(log_full) +
             "': No space left on device; free "
             "some space or give --log another file"},
        {"a capture that cannot be created",
         {"--headless", "--script", quiet, "--audio", missing},
         2,
         "lumora: cannot create the audio capture '" + q(missing) +
             "': No such file or "
             "directory; give --audio a file that can be written"},
        {"a capture that cannot be written",
         {"--headless", "--script", quiet, "--audio", wav_full},
         7,
         "lumora: cannot write the audio capture '" + q(wav_full) +
             "': No space left on "
             "device; free some space or give --audio another file"},
        {"a data folder that cannot be entered",
         {"--headless", "--data", missing},
         2,
         "lumora: cannot enter the data directory '" + q(missing) +
             "': No such file or "
             "directory; give --data a directory that holds KENO.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"/bin/sh", "-c", "cd \"$1\" && shift && exec \"$@\"",
                                         "sh",      dir,  LUMORA_EXE};
        if (std::find(c.args.begin(), c.args.end(), "--data") == c.args.end())
            args.insert(args.end(), {"--data", LUMORA_DATA});
        args.insert(args.end(), c.args.begin(), c.args.end());
        hardening::Ended e = hardening::run(args);
        EXPECT_EQ(e.describe(), "status " + std::to_string(c.status)) << e.err;
        EXPECT_NE(("\n" + e.err).find("\n" + c.said + "\n"), std::string::npos) << e.err;
        std::string rest = e.err;
        for (size_t at; (at = rest.find("\xe2\x80\xa6")) != std::string::npos;) rest.erase(at, 3);
        for (unsigned char ch : rest)
            EXPECT_TRUE((ch >= ' ' && ch <= '~') || ch == '\n') << "byte " << int(ch);
    }

    // A replay its viewer ends (here with SIGTERM, while it renders a long wait's sound).
    SCOPED_TRACE("a replay its viewer ends");
    const std::string long_one = file(hostile + "-long.rec",
                                      kHead +
                                          "100000000 move 1 1\n# end 100000000 status 0 "
                                          "screen 0000000000000000\n");
    const std::string err = dir + "/viewer.err";
    const std::string capture = dir + "/viewer.wav";
    const std::string command =
        R"(exec "$1" --headless --data "$2" --replay "$3" --audio "$4" 2>"$5")";
    pid_t pid = start(
        {"/bin/sh", "-c", command, "sh", LUMORA_EXE, LUMORA_DATA, long_one, capture, err});
    // The capture grows once the game runs and its clock moves through the wait.
    for (;;) {
        bool growing = false;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().string().rfind(capture, 0) == 0 && fs::file_size(e.path()) > (1 << 20))
                growing = true;
        if (growing) break;
        ASSERT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << hardening::slurp(err);
        ::usleep(10000);
    }
    ::kill(pid, SIGTERM);
    EXPECT_EQ(wait_status(pid), 0);
    const std::string said = hardening::slurp(err);
    EXPECT_NE(said.find("lumora: the replay of '" + q(long_one) + "' was ended at "),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(" ms by its viewer, before the recording's end at 100000000 ms\n"),
              std::string::npos)
        << said;
}

// The tools read what they are given no further than their limit, a pipe as a stream.
TEST(HostileRecording, ToolsReadAnEndlessDeviceOnlyToTheLimit) {
    struct Tool {
        std::vector<std::string> args;
        int status;
        std::string said;
    };
    const Tool tools[] = {
        {{LUMORA_VOC_EXE, "info", "/dev/zero"},
         1,
         "lumora-voc: cannot read '/dev/zero': larger than 64 MiB"},
        {{LUMORA_VOC_EXE, "towav", "/dev/zero", "/dev/null"},
         1,
         "lumora-voc: cannot read '/dev/zero': larger than 64 MiB"},
        {{LUMORA_PICTURES_EXE, "check", "/dev/zero"},
         2,
         "lumora-pictures: /dev/zero: is larger than 64 MiB"},
        {{LUMORA_VOC_EXE, "info", "\x1b]0;owned\x07"},
         1,
         "lumora-voc: cannot read '\\x1b]0;owned\\x07': No such file"},
    };
    for (const Tool& t : tools) {
        SCOPED_TRACE(t.said);
        hardening::Ended e = hardening::run(t.args);
        EXPECT_EQ(e.describe(), "status " + std::to_string(t.status));
        EXPECT_EQ(e.err.rfind(t.said, 0), 0u) << e.err;
        expect_one_printable_line(e.err, t.said);
    }
    const std::string fifo = hardening::scratch_dir("fifo") + "/in.voc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& tool :
         {std::string(LUMORA_VOC_EXE) + " info", std::string(LUMORA_PICTURES_EXE) + " check"}) {
        const std::string file = tool.find("voc") != std::string::npos ? "KNODATA1.DAT"
                                                                       : "KENO.DAT";
        hardening::Ended e = hardening::run({"/bin/sh", "-c",
                                             "cat \"$2/$3\" >\"$1\" & exec $4 \"$1\"", "sh", fifo,
                                             LUMORA_DATA, file, tool});
        EXPECT_EQ(e.describe(), "status 0") << tool << ": " << e.err;
    }
}

}  // namespace
