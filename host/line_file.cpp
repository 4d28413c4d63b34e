// SPDX-License-Identifier: MIT
#include "host/line_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <stdio.h>
#include <unistd.h>

#include "cli/quote.h"
#include "host/machine.h"

namespace host {

// The source is left with a null stream, so its destructor's discard() closes nothing and the
// stream has one owner.
LineFile::LineFile(LineFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      path_(std::move(other.path_)),
      on_standard_output_(other.on_standard_output_),
      what_(other.what_),
      option_(other.option_) {}

LineFile& LineFile::operator=(LineFile&& other) noexcept {
    if (this != &other) {
        discard();
        file_ = std::exchange(other.file_, nullptr);
        path_ = std::move(other.path_);
        on_standard_output_ = other.on_standard_output_;
        what_ = other.what_;
        option_ = other.option_;
    }
    return *this;
}

bool LineFile::create(const std::string& path) {
    // Must come before take() replaces path_: a failure while closing the old file is reported
    // under the old name.
    close();
    return take(std::fopen(path.c_str(), "w"), path, false);
}

bool LineFile::create_on_standard_output() {
    close();
    // A stream of its own on the same descriptor (Emscripten cannot duplicate standard output),
    // which closing only flushes: standard output itself is closed last, as the program ends.
    return take(::fdopen(STDOUT_FILENO, "w"), "", true);
}

bool LineFile::take(std::FILE* f, const std::string& path, bool standard_output) {
    // Saved first, because the string assignment below may change errno before the message uses
    // it.
    const int code = errno;
    path_ = path;
    on_standard_output_ = standard_output;
    if (!f) {
        std::fprintf(stderr,
                     "lumora: cannot create the %s %s: %s; give %s a file that can be written\n",
                     what_, shown().c_str(), std::strerror(code), option_);
        return false;
    }
    // Line buffering hands each line to the system at its newline, so a killed process loses no
    // finished line.
    std::setvbuf(f, nullptr, _IOLBF, 0);
    file_ = f;
    return true;
}

void LineFile::write(const std::string& line) {
    if (!file_) return;
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF || std::ferror(file_))
        failed(errno);
}

void LineFile::close() {
    if (!file_) return;
    if (on_standard_output_) {
        if (std::fflush(file_) != 0) return failed(errno);
        file_ = nullptr;
        return;
    }
    // Cleared before fclose, which ends the stream even when it fails; discard(), called from
    // failed(), then finds null and does not close it twice.
    std::FILE* f = std::exchange(file_, nullptr);
    if (std::fclose(f) != 0) failed(errno);
}

void LineFile::discard() {
    std::FILE* f = std::exchange(file_, nullptr);
    if (f && !on_standard_output_) std::fclose(f);
}

void LineFile::failed(int code) {
    // A stream error can be noticed with errno at 0, which would read as success in the message.
    code = code ? code : EIO;
    const std::string what_to_do =
        code == EPIPE
            ? std::string("keep its reader reading to the end, or give ") + option_ + " a file"
            : std::string("free some space or give ") + option_ + " another file";
    std::fprintf(stderr, "lumora: cannot write the %s %s: %s; %s\n", what_, shown().c_str(),
                 std::strerror(code), what_to_do.c_str());
    // With the stream gone, later writes return at once, so one loss gives one message. The run
    // goes on; only its final status changes: 0 or 90 becomes 7, while another status, say 3,
    // stays.
    discard();
    output_failed();
}

std::string LineFile::shown() const {
    return on_standard_output_ ? "on standard output" : "'" + cli::quote_path(path_) + "'";
}

}  // namespace host
