// SPDX-License-Identifier: MIT
// Bounded whole reads: open without blocking (a named pipe opens at once, writer or not), then
// wait for each piece with poll, the only place a signal can interrupt.
#include "formats/read_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace host::files {
namespace {

volatile std::sig_atomic_t signalled = 0;

// SIGINT and SIGTERM, taken for the time of one read: blocked but while poll waits, so that one
// that comes between two waits is noted at the next.
class SignalsEndTheWait {
public:
    explicit SignalsEndTheWait(bool on) : on_(on) {
        if (!on_) return;
        signalled = 0;
        struct sigaction action {};
        action.sa_handler = [](int) { signalled = 1; };
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &old_int_);
        sigaction(SIGTERM, &action, &old_term_);
        sigset_t both;
        sigemptyset(&both);
        sigaddset(&both, SIGINT);
        sigaddset(&both, SIGTERM);
        sigprocmask(SIG_BLOCK, &both, &old_mask_);
        wait_mask_ = old_mask_;
        sigdelset(&wait_mask_, SIGINT);
        sigdelset(&wait_mask_, SIGTERM);
    }
    ~SignalsEndTheWait() {
        if (!on_) return;
        // One still pending is taken by our handler, before the old ones come back.
        sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGTERM, &old_term_, nullptr);
    }
    SignalsEndTheWait(const SignalsEndTheWait&) = delete;
    SignalsEndTheWait& operator=(const SignalsEndTheWait&) = delete;

    // Waits until `fd` can be read; false when a signal came first (or poll failed, errno set).
    bool wait(int fd) const {
#ifdef __EMSCRIPTEN__
        (void)fd;
        return true;
#else
        pollfd p{fd, POLLIN, 0};
        for (;;) {
            if (on_ && signalled) return false;
            int n = on_ ? ::ppoll(&p, 1, nullptr, &wait_mask_) : ::poll(&p, 1, -1);
            if (n > 0) return true;
            if (n < 0 && errno != EINTR) return false;
        }
#endif
    }
    // A signal came, or is waiting for the handler (blocked while a plain file was read).
    bool interrupted() const {
        if (!on_) return false;
        sigset_t pending;
        sigpending(&pending);
        return signalled || sigismember(&pending, SIGINT) == 1 ||
               sigismember(&pending, SIGTERM) == 1;
    }

private:
    bool on_;
    using Action = struct sigaction;
    Action old_int_{}, old_term_{};
    sigset_t old_mask_{}, wait_mask_{};
};

}  // namespace

bool read_whole(const std::string& path, size_t limit, std::string& bytes, ReadFailure& failure,
                bool dash_is_stdin, bool end_on_signal) {
    bytes.clear();
    failure = ReadFailure{};
    SignalsEndTheWait signals(end_on_signal);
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
        if (stream && !signals.wait(fd)) {
            if (!signals.interrupted()) failure = {ReadFailure::cannot_read, errno};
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
    if (signals.interrupted()) failure = {ReadFailure::interrupted, EINTR};
    if (!from_stdin) ::close(fd);
    return failure.kind == ReadFailure::none;
}

std::string describe(const ReadFailure& failure, size_t limit) {
    switch (failure.kind) {
    case ReadFailure::too_large:
        return "larger than " + std::to_string(limit >> 20) + " MiB";
    case ReadFailure::interrupted:
        return "interrupted";
    default:
        return std::strerror(failure.code);
    }
}

}  // namespace host::files
