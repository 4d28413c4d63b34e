// SPDX-License-Identifier: MIT
// Files written whole: a temporary beside the file and a rename, or an exclusive create.
#include "formats/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host::files {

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
    struct stat st;
    if (mode == create_new && ::lstat(path_.c_str(), &st) == 0) {
        error = std::strerror(EEXIST);
        return false;
    }
    bool exists = ::stat(path_.c_str(), &st) == 0;
    int fd = -1;
    if (mode == replace && exists && !S_ISREG(st.st_mode)) {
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
        error = std::strerror(code);
        discard();
        return false;
    }
    written_.clear();
    return true;
}

bool WholeFile::put_in_place() {
    if (mode_ == replace) return std::rename(written_.c_str(), path_.c_str()) == 0;
        // Only where nothing of that name is, a link to nowhere included; file systems that cannot
        // rename so can still link.
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, written_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    if (::link(written_.c_str(), path_.c_str()) != 0) return false;
    ::unlink(written_.c_str());
    return true;
}

void WholeFile::discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!written_.empty()) ::unlink(written_.c_str());
    written_.clear();
}

}  // namespace host::files
