// SPDX-License-Identifier: MIT
// The run-time library's clock, random numbers and abort.
#include "graphics/runtime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "host/host.h"

namespace dos {
namespace {

// The generator's state; a program that never calls srand gets the sequence of srand(1).
uint32_t state = 1;

}  // namespace

long time(long* timer) {
    long now = host::time_seconds();
    if (timer != nullptr) *timer = now;
    return now;
}

void srand(unsigned seed) {
    state = seed;
}

int rand() {
    state = state * 22695477u + 1u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

int open(const char* path, int access) {
    int fd = ::open(path, access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    int code = 0;
    if (::fstat(fd, &st) != 0) {
        code = errno;
    } else if (!S_ISREG(st.st_mode)) {
        code = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    } else {
        // Reads of a plain file block as they always did.
        int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) code = errno;
    }
    if (code == 0) return fd;
    ::close(fd);
    errno = code;
    return -1;
}

void abort() {
    std::fputs("Abnormal program termination\n", stderr);
    host::terminate(3);
}

}  // namespace dos
