// SPDX-License-Identifier: MIT
#include "host/line_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/quote.h"
#include "host/machine.h"

namespace host {

LineFile::LineFile(LineFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      path_(std::move(other.path_)),
      what_(other.what_),
      option_(other.option_) {}

LineFile& LineFile::operator=(LineFile&& other) noexcept {
    if (this != &other) {
        discard();
        file_ = std::exchange(other.file_, nullptr);
        path_ = std::move(other.path_);
        what_ = other.what_;
        option_ = other.option_;
    }
    return *this;
}

bool LineFile::create(const std::string& path) {
    close();
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::fprintf(stderr,
                     "lumora: cannot create the %s '%s': %s; give %s a file that can be written\n",
                     what_, cli::quote(path).c_str(), std::strerror(errno), option_);
        return false;
    }
    std::setvbuf(f, nullptr, _IOLBF, 0);
    file_ = f;
    path_ = path;
    return true;
}

void LineFile::write(const std::string& line) {
    if (!file_) return;
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF || std::ferror(file_))
        failed(errno);
}

void LineFile::close() {
    if (!file_) return;
    std::FILE* f = std::exchange(file_, nullptr);
    if (std::fclose(f) != 0) failed(errno);
}

void LineFile::discard() {
    if (file_) std::fclose(std::exchange(file_, nullptr));
}

void LineFile::failed(int code) {
    std::fprintf(stderr,
                 "lumora: cannot write the %s '%s': %s; free some space or give %s another file\n",
                 what_, cli::quote(path_).c_str(), std::strerror(code ? code : EIO), option_);
    discard();
    output_failed();
}

}  // namespace host
