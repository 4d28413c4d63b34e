// SPDX-License-Identifier: MIT
/* Time from starting a program to its title picture visible in its window: starts the command,
 * finds the window named "Lumora" on the X display and reads a pixel near its top left corner
 * until it shows the title screen's red (0xAA0000); prints the milliseconds it took.
 * Usage: title_visible COMMAND ARGS... */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "bench/lumora_window.h"

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int ignore(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: title_visible COMMAND ARGS...\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "title_visible: no X display; run it under Xvfb\n");
        return 2;
    }
    XSetErrorHandler(ignore);
    double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 1;
    while (now_ms() - start < 20000) {
        Window w = find_lumora(d, DefaultRootWindow(d));
        XWindowAttributes a;
        if (w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
            XImage* image = XGetImage(d, w, a.width / 32, a.height / 24, 1, 1, AllPlanes, ZPixmap);
            if (image) {
                unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
                XDestroyImage(image);
                if (pixel == 0xAA0000) {
                    printf("%.1f\n", now_ms() - start);
                    status = 0;
                    break;
                }
            }
        }
        nanosleep(&(struct timespec){0, 1000000}, NULL);
    }
    if (status) fprintf(stderr, "title_visible: the title did not show within 20 s\n");
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    XCloseDisplay(d);
    return status;
}
