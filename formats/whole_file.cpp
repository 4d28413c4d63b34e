// SPDX-License-Identifier: MIT
// Files written whole: a temporary beside the file, then a rename over it, or a link where no
// file is.
#include "formats/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host::files {
namespace {

// `path` with "-N" before its extension: "shots/X.PNG", 2 gives "shots/X-2.PNG".
std::string numbered(const std::string& path, int n) {
    const size_t name = path.find_last_of('/') + 1;
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= name) dot = path.size();
    return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

// Gives the file `from` the name `to` where nothing of that name is, a link to nowhere included;
// false with errno EEXIST when something is. File systems that cannot rename so can still link.
bool place_new(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

WholeFile::~WholeFile() {
    discard();
}

bool WholeFile::open(const std::string& path, Mode mode, std::string& error) {
    discard();
    path_ = path;
    // The temporary is renamed by its whole name, whatever directory the program is in then.
    if (char cwd[4096]; !path.empty() && path[0] != '/' && ::getcwd(cwd, sizeof cwd))
        path_ = std::string(cwd) + "/" + path;
    mode_ = mode;
    // Nothing at the name is looked through for a new file: the temporary goes beside the name.
    struct stat st;
    bool exists = mode == replace && ::stat(path_.c_str(), &st) == 0;
    int fd = -1;
    if (exists && !S_ISREG(st.st_mode)) {
        direct_ = true;  // nothing to rename, and nothing of ours to remove: written_ stays empty
        fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    } else {
        direct_ = false;
        if (char* real = exists ? ::realpath(path_.c_str(), nullptr) : nullptr) {
            path_ = real;
            std::free(real);
        }
        std::vector<char> name(path_.begin(), path_.end());
        const char suffix[] = ".XXXXXX";
        name.insert(name.end(), suffix, suffix + sizeof suffix);
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            written_ = name.data();
            // A temporary is private; the file it becomes has the mode a new file gets.
            mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, 0666 & ~mask);
        }
    }
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        error = std::strerror(errno);
        ::close(fd);
        discard();
        return false;
    }
    return true;
}

bool WholeFile::commit(std::string& error) {
    if (!stream_) {
        error = "the file is not open";
        return false;
    }
    bool ok = !std::ferror(stream_) && std::fflush(stream_) == 0;
    int code = ok ? 0 : (errno ? errno : EIO);
    if (std::fclose(stream_) != 0 && ok) {
        ok = false;
        code = errno;
    }
    stream_ = nullptr;
    if (ok && !direct_ && !put_in_place()) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        error = mode_ == create_new && code == EEXIST
                    ? "the name and every numbered one up to -" + std::to_string(kMostNumbered) +
                          " are taken"
                    : std::strerror(code);
        discard();
        return false;
    }
    written_.clear();
    return true;
}

bool WholeFile::put_in_place() {
    if (mode_ == replace) return std::rename(written_.c_str(), path_.c_str()) == 0;
    for (int n = 1; n <= kMostNumbered; ++n) {
        const std::string name = n == 1 ? path_ : numbered(path_, n);
        if (place_new(written_, name)) {
            path_ = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

void WholeFile::discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!written_.empty()) ::unlink(written_.c_str());
    written_.clear();
}

}  // namespace host::files
