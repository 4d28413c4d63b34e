// SPDX-License-Identifier: MIT
// Recordings from strangers, under the real program: a replay runs only what --record writes,
// refuses the rest before the game starts in one printable line, only creates new pictures in
// the folder it runs in (at most 1000, never through or over what is there), reads no more than
// its limit into bounded memory, reads a pipe as a stream and ends on Ctrl+C or SIGTERM while it
// waits for one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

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
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

int wait_status(pid_t pid) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A named pipe with a writer that never writes: the runner waits, and Ctrl+C or SIGTERM ends it
// with status 0, as they end a game; written to, it is read as a stream.
TEST(HostileRecording, NamedPipeIsReadAsAStreamAndASignalEndsTheWait) {
    for (const char* option : {"--script", "--replay"}) {
        for (int sig : {SIGINT, SIGTERM}) {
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
