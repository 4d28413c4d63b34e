// SPDX-License-Identifier: MIT
// The headless runner's event log: "T KIND ARGS" a line, T in virtual milliseconds.
#include "host/event_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host::event_log {
namespace {

std::FILE*& file() {
    static std::FILE*& f = *new std::FILE*(nullptr);
    return f;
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
    file() = f;
    return true;
}

void write(int64_t us, const std::string& text) {
    std::FILE* f = file();
    if (!f) return;
    std::fprintf(f, "%lld %s\n", static_cast<long long>(us / 1000), text.c_str());
}

void close() {
    std::FILE*& f = file();
    if (!f) return;
    std::fclose(f);
    f = nullptr;
}

}  // namespace host::event_log
