// SPDX-License-Identifier: MIT
// The X server behind SDL's window: its errors about a destroyed window, its window manager.
#include "host/sdl/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace host::sdl::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// Null for a null window or one not on X11; `id` is written only on success, so callers must test
// the result first.
Display* display_of(SDL_Window* window, Window* id) {
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to learn its layout, so it must be filled in before
    // the query.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    if (id) *id = info.info.x11.window;
    return info.info.x11.display;
}

Window watched = 0;
bool destroyed = false;
XErrorHandler xlib_handler = nullptr;

// Runs inside Xlib, on the thread whose call met the error: it may only take note.
int on_error(Display* display, XErrorEvent* error) {
    // Before `destroyed` is set only BadWindow or BadDrawable counts; after that, an error of any
    // code naming the window is swallowed.
    if (watched != 0 && error->resourceid == watched &&
        (destroyed || error->error_code == BadWindow || error->error_code == BadDrawable)) {
        destroyed = true;
        return 0;
    }
    return xlib_handler ? xlib_handler(display, error) : 0;
}

}  // namespace

void watch(SDL_Window* window) {
    Window id = 0;
    if (!display_of(window, &id)) return;
    watched = id;
    destroyed = false;
    // Installed once: a second XSetErrorHandler would return on_error itself, which would then
    // call itself without end.
    if (!xlib_handler) xlib_handler = XSetErrorHandler(&on_error);
}

bool window_destroyed() {
    return destroyed;
}

bool window_manager_runs(SDL_Window* window) {
    Display* display = display_of(window, nullptr);
    if (!display) return true;
    // True means only look the atom up: None says no client has ever interned it, so no manager
    // has announced itself.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property also returns Success, with type None and count 0, hence the checks on
    // both.
    const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after,
                                          &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return named;
}

#else

void watch(SDL_Window*) {}
bool window_destroyed() {
    return false;
}
bool window_manager_runs(SDL_Window*) {
    return true;
}

#endif

}  // namespace host::sdl::x11
