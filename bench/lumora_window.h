// SPDX-License-Identifier: MIT
/* The benchmarks' way to the game's window on an X display. */
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <string.h>

/* The window named "Lumora" at or below `w`; 0 when there is none. */
static Window find_lumora(Display* d, Window w) {
    char* name = NULL;
    if (XFetchName(d, w, &name) && name) {
        int found = strcmp(name, "Lumora") == 0;
        XFree(name);
        if (found) return w;
    }
    Window root, parent, *children = NULL;
    unsigned n = 0;
    Window hit = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !hit; i++) hit = find_lumora(d, children[i]);
        if (children) XFree(children);
    }
    return hit;
}
