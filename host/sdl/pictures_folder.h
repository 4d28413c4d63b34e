// SPDX-License-Identifier: MIT
// Where the desktop keeps the user's pictures: the folder F12 saves screenshots in. Internal to
// the SDL back end.
#pragma once

#include <string>

namespace host::sdl {

// The XDG_PICTURES_DIR line of ${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs when it names a
// folder, else $XDG_PICTURES_DIR, else ~/Pictures, else $HOME, else `fallback`; whichever is an
// existing folder first. Ends with a '/'.
std::string pictures_folder(const std::string& fallback);

// The folder a user-dirs.dirs text names for XDG_PICTURES_DIR, $HOME expanded; empty when it
// names none. Read as the desktop's xdg-user-dir reads it: the last such line counts, the value
// is in double quotes, starts with "$HOME" or '/', and a backslash keeps the next character.
std::string pictures_in_user_dirs(const std::string& text, const std::string& home);

}  // namespace host::sdl
