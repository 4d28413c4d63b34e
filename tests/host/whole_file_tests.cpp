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

// A new file opens, follows and replaces nothing at its name: where the name is taken, by
// anything at all, it takes the next free numbered one.
TEST(WholeFile, ANewFileTakesNoNameThatIsThereButTheNextFreeOne) {
    Scratch s;
    const std::string target = s.dir + "/elsewhere";
    const std::string fifo = s.dir + "/fifo.png", folder = s.dir + "/folder.png";
    const std::string to_nowhere = s.dir + "/nowhere.png", to_file = s.dir + "/link.PNG";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::symlink((s.dir + "/gone").c_str(), to_nowhere.c_str()), 0);
    ASSERT_EQ(::symlink(target.c_str(), to_file.c_str()), 0);
    std::ofstream(target) << "victim";
    struct Case {
        std::string path, went;
    };
    const Case cases[] = {
        {s.dir + "/new.png", s.dir + "/new.png"},   {s.dir + "/new.png", s.dir + "/new-2.png"},
        {s.dir + "/new.png", s.dir + "/new-3.png"}, {fifo, s.dir + "/fifo-2.png"},
        {folder, s.dir + "/folder-2.png"},          {to_nowhere, s.dir + "/nowhere-2.png"},
        {to_file, s.dir + "/link-2.PNG"},           {s.dir + "/elsewhere", s.dir + "/elsewhere-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        WholeFile f;
        std::string error;
        ASSERT_TRUE(f.open(c.path, WholeFile::create_new, error)) << error;
        std::fputs("picture", f.stream());
        ASSERT_TRUE(f.commit(error)) << error;
        EXPECT_EQ(f.path(), c.went);
        EXPECT_EQ(contents(c.went), "picture");
    }
    EXPECT_EQ(contents(target), "victim") << "a link was followed";
    struct stat st;
    EXPECT_NE(::lstat((s.dir + "/gone").c_str(), &st), 0) << "a link to nowhere was followed";
    EXPECT_EQ(s.names().size(), 13u) << "a temporary is left";

    // With every number taken, the file is not written and leaves nothing behind.
    const std::string full = s.dir + "/full.png";
    std::ofstream(full) << "first";
    for (int n = 2; n <= host::files::kMostNumbered; ++n)
        std::ofstream(s.dir + "/full-" + std::to_string(n) + ".png") << "taken";
    std::string error;
    EXPECT_FALSE(write(full, WholeFile::create_new, "last", error));
    EXPECT_EQ(error, "the name and every numbered one up to -9999 are taken");
    EXPECT_EQ(s.names().size(), 13u + host::files::kMostNumbered);
}

}  // namespace
