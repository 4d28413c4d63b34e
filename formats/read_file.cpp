// SPDX-License-Identifier: MIT
// Bounded whole reads: open without blocking (a named pipe opens at once, writer or not), then
// wait for each piece with poll.
#include "formats/read_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host::files {
namespace {

// Waits until `fd` can be read; false when poll failed (errno set). A signal that interrupts it
// is the caller's to act on: the wait goes on.
bool wait_for(int fd) {
#ifdef __EMSCRIPTEN__
    (void)fd;
    return true;
#else
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int n = ::poll(&p, 1, -1);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
#endif
}

}  // namespace

bool read_whole(const std::string& path, size_t limit, std::string& bytes, ReadFailure& failure,
                bool dash_is_stdin) {
    bytes.clear();
    failure = ReadFailure{};
    const bool from_stdin = dash_is_stdin && path == "-";
    int fd = from_stdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure = {ReadFailure::cannot_read, errno};
        return false;
    }
    struct stat st;
    // A pipe, a terminal, a device: each piece is waited for (standard input may block).
    const bool stream = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
    char buf[65536];
    for (;;) {
        if (stream && !wait_for(fd)) {
            failure = {ReadFailure::cannot_read, errno};
            break;
        }
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            if (bytes.size() + size_t(n) > limit) {
                failure.kind = ReadFailure::too_large;
                break;
            }
            bytes.append(buf, size_t(n));
            continue;
        }
        if (n == 0) break;
        if (errno == EAGAIN || errno == EINTR) continue;
        failure = {ReadFailure::cannot_read, errno};
        break;
    }
    if (!from_stdin) ::close(fd);
    return failure.kind == ReadFailure::none;
}

std::string describe(const ReadFailure& failure, size_t limit) {
    switch (failure.kind) {
    case ReadFailure::too_large:
        return "larger than " + std::to_string(limit >> 20) + " MiB";
    default:
        return std::strerror(failure.code);
    }
}

}  // namespace host::files
