// SPDX-License-Identifier: MIT
/* Prints the minimum size a window asks its window manager for (its WM_NORMAL_HINTS), as
 * "WIDTH HEIGHT", or "none". Usage: window_min_size WINDOW_ID */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: window_min_size WINDOW_ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "window_min_size: cannot open the display\n");
        return 1;
    }
    XSizeHints hints = {0};
    long supplied = 0;
    Window window = (Window)strtoul(argv[1], NULL, 0);
    if (XGetWMNormalHints(display, window, &hints, &supplied) && (hints.flags & PMinSize)) {
        printf("%d %d\n", hints.min_width, hints.min_height);
    } else {
        printf("none\n");
    }
    XCloseDisplay(display);
    return 0;
}
