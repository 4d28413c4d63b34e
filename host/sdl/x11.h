// SPDX-License-Identifier: MIT
// What the window needs to know of the X server that SDL does not tell: whether a window manager
// runs, and whether another program destroyed the window. Internal to the SDL back end; under
// Wayland both answers are the plain ones (a manager runs, the window is there).
#pragma once

struct SDL_Window;

namespace host::sdl::x11 {

// From now on, the X server's errors about `window` once it is gone (another program destroyed
// it, as `xdotool windowclose` does) are taken as its closing, rather than ending the program
// as Xlib's own handler does; every other error goes to that handler as before.
void watch(SDL_Window* window);

// True once the X server has said the watched window no longer exists.
bool window_destroyed();

// False when the X server has no window manager that could make a window fullscreen (none
// names itself on the root window, as a bare X server or Xvfb has).
bool window_manager_runs(SDL_Window* window);

}  // namespace host::sdl::x11
