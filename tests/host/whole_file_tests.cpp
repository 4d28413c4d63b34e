// SPDX-License-Identifier: MIT
// Files written whole or not at all: what is left behind when a write fails, and a new file that
// never takes the place of anything, a link to nowhere included.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/whole_file.h"

namespace {

using host::files::WholeFile;

struct Scratch {
    std::string dir;
    Scratch() {
        char pattern[] = "/tmp/lumora-whole-XXXXXX";
        dir = ::mkdtemp(pattern);
    }
    ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        DIR* d = ::opendir(dir.c_str());
        while (dirent* e = d ? ::readdir(d) : nullptr)
            if (e->d_name[0] != '.') all.emplace_back(e->d_name);
        if (d) ::closedir(d);
        return all;
    }
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool write(const std::string& path, WholeFile::Mode mode, const std::string& bytes,
           std::string& error) {
    WholeFile f;
    if (!f.open(path, mode, error)) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), f.stream());
    return f.commit(error);
}

TEST(WholeFile, ReplacesOnlyOnceWholeAndLeavesNothingWhenAWriteFails) {
    Scratch s;
    std::string path = s.dir + "/out.raw", error;
    ASSERT_TRUE(write(path, WholeFile::replace, "old", error)) << error;
    ASSERT_TRUE(write(path, WholeFile::replace, "new", error)) << error;
    EXPECT_EQ(contents(path), "new");

    // A file size limit makes the writes fail as a full disk would.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = write(path, WholeFile::replace, std::string(100000, 'x'), error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(contents(path), "new") << "a failed write touched the file it was to replace";
    EXPECT_EQ(s.names(), std::vector<std::string>{"out.raw"}) << "a temporary is left";

    // A device is written straight into.
    EXPECT_TRUE(write("/dev/null", WholeFile::replace, "gone", error)) << error;
    EXPECT_FALSE(write("/dev/full", WholeFile::replace, "lost", error));
    EXPECT_EQ(error, "No space left on device");
}

TEST(WholeFile, ANewFileTakesNoNameThatIsThere) {
    Scratch s;
    std::string error;
    std::string taken = s.dir + "/taken.png";
    ASSERT_TRUE(write(taken, WholeFile::create_new, "first", error)) << error;
    EXPECT_FALSE(write(taken, WholeFile::create_new, "second", error));
    EXPECT_EQ(error, "File exists");
    EXPECT_EQ(contents(taken), "first");

    // A link left at the name, to a file that does not exist yet: it is not followed.
    std::string link = s.dir + "/lumora-shot.png", target = s.dir + "/elsewhere";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_FALSE(write(link, WholeFile::create_new, "picture", error));
    struct stat st;
    EXPECT_NE(::lstat(target.c_str(), &st), 0) << "the link was followed";
    EXPECT_EQ(s.names().size(), 2u);
}

}  // namespace
