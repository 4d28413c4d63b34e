// SPDX-License-Identifier: MIT
#include "runner.h"

#include <cstdio>
#include <unistd.h>

#include "tests/support/files.h"
#include "tests/support/process.h"

using test_support::slurp;

// Builds a scratch directory of symlinked game files, runs the program on it as a child process
// and gathers the results into an Outcome. The directory from data_dir goes to play, which adds
// script.txt and log.txt; the Outcome keeps the path, so dump reads screen files from it later.
// click_at and click_number make script lines, while between and relative cut and rebase the log
// for comparison.
std::vector<uint8_t> Outcome::dump(const std::string& name) const {
    std::string bytes = slurp(dir + "/" + name);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<std::string> relative(const std::vector<LogLine>& lines) {
    std::vector<std::string> out;
    // An empty log is fine: front() is only reached inside the loop.
    for (const LogLine& l : lines)
        out.push_back("+" + std::to_string(l.ms - lines.front().ms) + " " + l.what);
    return out;
}

std::vector<LogLine> Outcome::between(long from_ms, long to_ms) const {
    std::vector<LogLine> lines;
    for (const LogLine& l : log)
        if (l.ms >= from_ms && l.ms < to_ms) lines.push_back(l);
    return lines;
}

std::string data_dir(const std::vector<std::string>& files) {
    std::string dir = test_support::scratch_dir("game");
    for (const std::string& f : files) {
        std::string from = std::string(LUMORA_DATA) + "/" + f;
        std::string to = dir + "/" + f;
        // A failed link is only printed, so the run goes on without that file.
        if (symlink(from.c_str(), to.c_str()) != 0) std::perror(to.c_str());
    }
    return dir;
}

std::string card_dir() {
    return data_dir({"KENO.DAT", "CT-VOICE.DRV", "KNODATA1.DAT", "KNODATA2.DAT", "KNODATA3.DAT",
                     "KNODATA4.DAT"});
}

std::string speaker_dir() {
    return data_dir({"KENO.DAT"});
}

Outcome play(const std::string& dir, const std::string& script, long clock,
             const std::vector<std::string>& extra) {
    Outcome run;
    run.dir = dir;
    test_support::write_file(dir + "/script.txt", script);
    std::vector<std::string> args{LUMORA_EXE, "--headless",         "--data", dir,
                                  "--script", dir + "/script.txt",  "--log",  dir + "/log.txt",
                                  "--clock",  std::to_string(clock)};
    args.insert(args.end(), extra.begin(), extra.end());
    // A directory may be played twice; a log left from the earlier run must not pass for this
    // one's.
    std::remove((dir + "/log.txt").c_str());

    // A headless game takes well under a second; the limit only stops a hung one.
    test_support::Ended ended = test_support::run(args, {}, 300);
    // As in a shell, death by signal 11 gives 139.
    run.status = ended.signal ? 128 + ended.signal : ended.status;
    run.out = ended.out;
    run.err = ended.err;
    run.log = test_support::read_log(dir + "/log.txt");
    return run;
}

std::string click_at(long ms, int x, int y) {
    return std::to_string(ms) + " click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

std::string click_number(long ms, int n) {
    // Numbers count from 1, the board array from 0.
    const boardcell& b = board[n - 1];
    return click_at(ms, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
}
