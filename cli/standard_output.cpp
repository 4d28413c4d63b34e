// SPDX-License-Identifier: MIT
#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdlib.h>
#include <unistd.h>

namespace cli {
namespace {

bool closed = false;

#ifndef __EMSCRIPTEN__
// Runs at exit, after the program's own exit hooks (which may have closed standard output
// themselves, with the status they end with).
void at_exit(int status, void* program) {
    if (close_standard_output(static_cast<const char*>(program)) || status != 0) return;
    std::fflush(stderr);
    ::_exit(kStatusStandardOutput);
}
#endif

}  // namespace

bool close_standard_output(const char* program, int lost) {
    if (closed) return true;
    closed = true;
    // An error flag set by an earlier write means something was lost even when what is left
    // goes out now.
    const bool lost_before = std::ferror(stdout) != 0;
    errno = 0;
    const bool flush_failed = std::fflush(stdout) != 0;
    int code = flush_failed ? errno : 0;
    if (code == 0 && lost_before) code = lost;
    if (std::fclose(stdout) != 0 && code == 0 && (lost_before || errno != EBADF)) code = errno;
    if (!lost_before && !flush_failed && code == 0) return true;
    std::fprintf(stderr,
                 "%s: cannot write to standard output%s%s; send it to a file or a program that "
                 "can take it all\n",
                 program, code ? ": " : "", code ? std::strerror(code) : "");
    return false;
}

void check_standard_output_at_exit(const char* program) {
#ifndef __EMSCRIPTEN__
    // Emscripten's C library has no on_exit: there the machine's own exit hook closes it.
    static bool registered = false;
    if (!registered) ::on_exit(at_exit, const_cast<char*>(program));
    registered = true;
#else
    (void)program;
#endif
}

}  // namespace cli
