// SPDX-License-Identifier: MIT
#include "runner.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The data directories made by one test program, removed when it ends.
struct Scratch {
    std::vector<std::string> dirs;
    ~Scratch()
    {
        for (const std::string& d : dirs)
            std::filesystem::remove_all(d);
    }
};
Scratch scratch;

}  // namespace

std::vector<uint8_t> Outcome::dump(const std::string& name) const
{
    std::string bytes = slurp(dir + "/" + name);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<std::string> relative(const std::vector<LogLine>& lines)
{
    std::vector<std::string> out;
    for (const LogLine& l : lines)
        out.push_back("+" + std::to_string(l.ms - lines.front().ms) + " " + l.what);
    return out;
}

std::vector<LogLine> Outcome::between(long from_ms, long to_ms) const
{
    std::vector<LogLine> lines;
    for (const LogLine& l : log)
        if (l.ms >= from_ms && l.ms < to_ms)
            lines.push_back(l);
    return lines;
}

std::string data_dir(const std::vector<std::string>& files)
{
    char pattern[] = "/tmp/lumora-game-XXXXXX";
    std::string dir = mkdtemp(pattern);
    scratch.dirs.push_back(dir);
    for (const std::string& f : files) {
        std::string from = std::string(LUMORA_DATA) + "/" + f;
        std::string to = dir + "/" + f;
        if (symlink(from.c_str(), to.c_str()) != 0)
            std::perror(to.c_str());
    }
    return dir;
}

std::string card_dir()
{
    return data_dir({"KENO.DAT", "CT-VOICE.DRV", "KNODATA1.DAT", "KNODATA2.DAT", "KNODATA3.DAT",
                     "KNODATA4.DAT"});
}

std::string speaker_dir()
{
    return data_dir({"KENO.DAT"});
}

Outcome play(const std::string& dir, const std::string& script, long clock,
         const std::vector<std::string>& extra)
{
    Outcome run;
    run.dir = dir;
    std::ofstream(dir + "/script.txt") << script;
    std::vector<std::string> args{LUMORA_EXE, "--headless", "--data", dir, "--script",
                                  dir + "/script.txt", "--log", dir + "/log.txt", "--clock",
                                  std::to_string(clock)};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
    std::remove((dir + "/log.txt").c_str());

    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = slurp(out);
    run.err = slurp(err);
    std::istringstream log(slurp(dir + "/log.txt"));
    std::string line;
    while (std::getline(log, line)) {
        LogLine l;
        size_t space = line.find(' ');
        l.ms = std::atol(line.substr(0, space).c_str());
        l.what = space == std::string::npos ? "" : line.substr(space + 1);
        run.log.push_back(l);
    }
    return run;
}

std::string click_at(long ms, int x, int y)
{
    return std::to_string(ms) + " click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

std::string click_number(long ms, int n)
{
    const boardcell& b = board[n - 1];
    return click_at(ms, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
}
