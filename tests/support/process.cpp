// SPDX-License-Identifier: MIT
#include "tests/support/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/files.h"

namespace test_support {

// Starts a program in a child process and gathers how it ended. run forks, points the child's
// standard streams at files in a scratch directory and /dev/null, polls until the child ends or
// the time limit kills it, then reads the files back into an Ended. describe turns that result
// into a phrase, asking about the timeout first because a timed-out result carries neither a
// status nor a signal.
std::string Ended::describe() const {
    if (timed_out) return "timed out";
    if (signal != 0)
        return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return "status " + std::to_string(status);
}

Ended run(const std::vector<std::string>& args, const std::vector<std::string>& env, int limit_s) {
    std::string dir = scratch_dir();
    // Files rather than pipes: a child that writes a lot cannot block on a full pipe while the
    // parent only polls.
    std::string out = dir + "/stdout", err = dir + "/stderr";
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int none = open("/dev/null", O_RDONLY);
        if (o < 0 || e < 0 || none < 0) _exit(126);
        dup2(none, 0);
        dup2(o, 1);
        dup2(e, 2);
        for (const std::string& v : env) {
            size_t eq = v.find('=');
            std::string name = v.substr(0, eq), value = v.substr(eq + 1);
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit keeps the child from running the test program's own
        // exit handlers.
        _exit(127);
    }
    Ended ended;
    int status = 0;
    struct rusage usage {};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_s);
    for (;;) {
        // WNOHANG gives 0 while the child still runs, so the loop can look at the clock between
        // its 5 ms sleeps.
        pid_t got = wait4(pid, &status, WNOHANG, &usage);
        if (got == pid) break;
        if (got < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ended.timed_out = true;
            kill(pid, SIGKILL);
            // Collects the killed child, so that no zombie stays behind and its memory use is
            // still filled in.
            wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!ended.timed_out) {
        if (WIFEXITED(status))
            ended.status = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            ended.signal = WTERMSIG(status);
    }
    ended.peak_kib = usage.ru_maxrss;
    ended.out = slurp(out);
    ended.err = slurp(err);
    return ended;
}

}  // namespace test_support
