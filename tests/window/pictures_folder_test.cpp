// SPDX-License-Identifier: MIT
// Where F12 puts its screenshots: the pictures folder the desktop's user-dirs.dirs names, read
// without running it, and the fallbacks after it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/sdl/pictures_folder.h"

namespace {
namespace fs = std::filesystem;
using host::sdl::pictures_folder;
using host::sdl::pictures_in_user_dirs;

TEST(PicturesFolder, UserDirsLinesReadAsTheDesktopReadsThem) {
    struct Case {
        const char* text;
        const char* folder;
    };
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "  XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n",
         "/home/ann/Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\" \\$1\"\n", "/home/ann/My \"Shots\" $1"},
        // The last line counts, as when the shell runs the file.
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/ann/b"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ann"},
        // Nothing else is expanded or run, and what is not a path is no folder.
        {"XDG_PICTURES_DIR=\"$(rm -rf ~)/x\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", ""},
        {"XDG_PICTURES_DIR=\"~/Pictures\"\n", ""},
        {"XDG_PICTURES_DIR=\"relative/dir\"\n", ""},
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", ""},
        {"#XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
        {"MY_XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pictures_in_user_dirs(c.text, "/home/ann"), c.folder) << c.text;
    EXPECT_EQ(pictures_in_user_dirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""), "");
}

// A home of its own, with HOME, XDG_CONFIG_HOME and XDG_PICTURES_DIR set for the test.
struct Home {
    fs::path dir = fs::temp_directory_path() / ("lumora-pictures-" + std::to_string(::getpid()));
    Home() {
        fs::remove_all(dir);
        fs::create_directories(dir / ".config");
        ::setenv("HOME", dir.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_PICTURES_DIR");
    }
    ~Home() { fs::remove_all(dir); }
    std::string folder(const std::string& name) const {
        fs::create_directories(dir / name);
        return (dir / name).string() + "/";
    }
    void user_dirs(const fs::path& config, const std::string& text) const {
        fs::create_directories(config);
        std::ofstream(config / "user-dirs.dirs") << text;
    }
};

TEST(PicturesFolder, TheFirstFolderThatExistsOfTheNamedOnes) {
    Home home;
    const std::string fallback = (home.dir / "start").string();
    // Nothing named, no ~/Pictures: the home folder.
    EXPECT_EQ(pictures_folder(fallback), home.dir.string() + "/");
    const std::string pictures = home.folder("Pictures");
    EXPECT_EQ(pictures_folder(fallback), pictures);
    const std::string variable = home.folder("from-variable");
    ::setenv("XDG_PICTURES_DIR", variable.c_str(), 1);
    EXPECT_EQ(pictures_folder(fallback), variable);
    // The desktop's file wins once the folder it names exists.
    home.user_dirs(home.dir / ".config", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(pictures_folder(fallback), variable);
    const std::string named = home.folder("Bilder");
    EXPECT_EQ(pictures_folder(fallback), named);
    // XDG_CONFIG_HOME moves the file.
    ::setenv("XDG_CONFIG_HOME", (home.dir / "elsewhere").c_str(), 1);
    EXPECT_EQ(pictures_folder(fallback), variable);
    home.user_dirs(home.dir / "elsewhere", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
    EXPECT_EQ(pictures_folder(fallback), pictures);
    // With no home at all, the fallback.
    ::unsetenv("XDG_PICTURES_DIR");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(pictures_folder(fallback), fallback + "/");
}

}  // namespace
