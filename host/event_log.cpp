// SPDX-License-Identifier: MIT
// The headless runner's event log: "T KIND ARGS" a line, T in virtual milliseconds.
#include "host/event_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/machine.h"

namespace host::event_log {
namespace {

struct Log {
    std::FILE* file = nullptr;
    std::string path;
};

Log& log() {
    static Log& l = *new Log;
    return l;
}

// A write or the close failed: said once, the log closed, and the run's status tells.
void failed(int code) {
    Log& l = log();
    std::fprintf(
        stderr,
        "lumora: cannot write the log '%s': %s; free some space or give --log another file\n",
        l.path.c_str(), std::strerror(code ? code : EIO));
    if (l.file) std::fclose(l.file);
    l.file = nullptr;
    output_failed();
}

}  // namespace

bool open(const std::string& path) {
    close();
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::fprintf(
            stderr,
            "lumora: cannot create the log '%s': %s; give --log a file that can be written\n",
            path.c_str(), std::strerror(errno));
        return false;
    }
    // A line at a time, so that whatever happened is in the file even if the run is killed.
    std::setvbuf(f, nullptr, _IOLBF, 0);
    log() = Log{f, path};
    return true;
}

void write(int64_t us, const std::string& text) {
    std::FILE* f = log().file;
    if (!f) return;
    if (std::fprintf(f, "%lld %s\n", static_cast<long long>(us / 1000), text.c_str()) < 0 ||
        std::ferror(f))
        failed(errno);
}

void close() {
    Log& l = log();
    if (!l.file) return;
    std::FILE* f = l.file;
    l.file = nullptr;
    if (std::fclose(f) != 0) failed(errno);
}

}  // namespace host::event_log
