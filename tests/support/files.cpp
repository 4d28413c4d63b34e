/*
 * Moves whole files in and out of strings and makes scratch directories, whose paths gather in one
 * static object that deletes them at normal exit.
 */
#include "tests/support/files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test_support {
namespace {

struct Scratch {
    std::vector<std::string> dirs;
    ~Scratch() {
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing, which in a
        // destructor would end the program.
        for (const std::string& d : dirs) std::filesystem::remove_all(d, ignored);
    }
};
Scratch scratch;

}  // namespace

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void write_file(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string scratch_dir(const std::string& what) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumora-" + what + "-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    scratch.dirs.push_back(pattern);
    return pattern;
}

}  // namespace test_support
