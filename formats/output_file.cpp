// SPDX-License-Identifier: MIT
#include "formats/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "formats/whole_file.h"

namespace host::files {

// Only the part of `path` before its last name is made: "out/a/b.png" makes "out" and "out/a",
// while a bare "b.png" has no parent and succeeds at once. `error` is left alone on success.
bool make_folders_for(const std::string& path, std::string& error) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) return true;
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) error = failed.message();
    return !failed;
}

bool write_whole(const std::string& path, const void* data, size_t size, std::string& error) {
    WholeFile file;
    if (!file.open(path, WholeFile::replace, error)) return false;
    // A full count only says the stream took the bytes; the result of `commit` decides.
    if (std::fwrite(data, 1, size, file.stream()) != size) {
        error = std::strerror(errno ? errno : EIO);
        return false;  // the file removes what was written
    }
    return file.commit(error);
}

}  // namespace host::files
