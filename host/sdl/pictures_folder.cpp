// SPDX-License-Identifier: MIT
// The pictures folder, as the desktop names it. user-dirs.dirs is a shell fragment; it is read
// here, not run: only the one line, only $HOME expanded.
#include "host/sdl/pictures_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace host::sdl {
namespace {

bool is_folder(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string with_slash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The quoted value of one `XDG_PICTURES_DIR="..."` line; empty when it is not one.
std::string value_of(const std::string& line, const std::string& home) {
    static const std::string kKey = "XDG_PICTURES_DIR=\"";
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, kKey.size(), kKey) != 0) return "";
    std::string raw;
    bool closed = false;
    for (size_t i = at + kKey.size(); i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            raw += line[++i];
        } else if (line[i] == '"') {
            closed = true;
            break;
        } else {
            raw += line[i];
        }
    }
    if (!closed) return "";
    static const std::string kHome = "$HOME";
    if (raw.compare(0, kHome.size(), kHome) == 0 &&
        (raw.size() == kHome.size() || raw[kHome.size()] == '/')) {
        if (home.empty()) return "";
        return home + raw.substr(kHome.size());
    }
    return !raw.empty() && raw[0] == '/' ? raw : "";
}

}  // namespace

std::string pictures_in_user_dirs(const std::string& text, const std::string& home) {
    std::istringstream lines(text);
    std::string line, found;
    while (std::getline(lines, line)) {
        std::string value = value_of(line, home);
        if (!value.empty()) found = value;
    }
    return found;
}

std::string pictures_folder(const std::string& fallback) {
    const std::string home = environment("HOME");
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = with_slash(home) + ".config";
    std::string named;
    if (!config.empty()) {
        std::ifstream file(with_slash(config) + "user-dirs.dirs");
        std::ostringstream text;
        // A user-dirs file is a few hundred bytes; more is not one.
        if (file && text << file.rdbuf() && text.tellp() < 65536)
            named = pictures_in_user_dirs(text.str(), home);
    }
    for (const std::string& dir :
         {named, environment("XDG_PICTURES_DIR"),
          home.empty() ? std::string() : with_slash(home) + "Pictures", home}) {
        if (is_folder(dir)) return with_slash(dir);
    }
    return with_slash(fallback);
}

}  // namespace host::sdl
