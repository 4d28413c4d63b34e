// SPDX-License-Identifier: MIT
// Recordings from strangers, under the real program: a replay runs only what --record writes,
// refuses the rest before the game starts in one printable line, writes nothing outside the
// folder it runs in, reads no more than its limit, reads a pipe as a stream and ends on Ctrl+C
// or SIGTERM while it waits for one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kHead = "# lumora recording 1\n# clock 1000.000 zone 0\n0 key 13\n";
const std::string kFoot = "# end 500 status 0 screen 0000000000000000\n";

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
