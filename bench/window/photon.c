// SPDX-License-Identifier: MIT
/* Input to photon in the game's window: clicks number 1 (picking and unpicking it) with the XTest
 * extension, as xdotool does, and reads the number's fill point from the X server until its
 * colour changes; prints the median, the 90th and 99th percentiles and the largest delay, and
 * how many clicks took over 20 ms and over 50 ms. With --moving the pointer keeps moving over the number all the while,
 * one small step a millisecond; `--move-only SECONDS` only moves it (for the CPU that costs).
 * Clicks come `--gap MS` apart after the last one showed (default 550: past the game's pause).
 * Usage: window_photon [--moving] [--gap MS] [CLICKS]   |   window_photon --move-only SECONDS
 * The game must be on its playing screen with number 1 not picked. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "bench/lumora_window.h"

/* Number 1's box and fill point on the 640 x 480 screen. */
enum { kCentreX = 30, kCentreY = 30, kFillX = 31, kFillY = 18 };

static Display* d;
static int origin_x, origin_y, scale; /* the picture's top left on the root window, and scale */
static int step;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void pause_ms(double ms) {
    struct timespec t = {(time_t)(ms / 1000), (long)((ms - (time_t)(ms / 1000) * 1000) * 1e6)};
    nanosleep(&t, NULL);
}

/* The pointer to (x, y) of the picture, in its pixel's middle. */
static void move_to(int x, int y) {
    XTestFakeMotionEvent(d, -1, origin_x + x * scale + scale / 2, origin_y + y * scale + scale / 2,
                         CurrentTime);
    XFlush(d);
}

/* One step of a small circle around the number's middle, inside its box. */
static void wiggle(void) {
    static const int dx[8] = {0, 4, 6, 4, 0, -4, -6, -4}, dy[8] = {-6, -4, 0, 4, 6, 4, 0, -4};
    step = (step + 1) % 8;
    move_to(kCentreX + dx[step], kCentreY + dy[step]);
}

static unsigned long fill_pixel(void) {
    XImage* image = XGetImage(d, DefaultRootWindow(d), origin_x + kFillX * scale,
                              origin_y + kFillY * scale, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

static int compare(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv) {
    int moving = 0, clicks = 200;
    double gap = 550;
    double move_only = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--moving") == 0)
            moving = 1;
        else if (strcmp(argv[i], "--gap") == 0 && i + 1 < argc)
            gap = atof(argv[++i]);
        else if (strcmp(argv[i], "--move-only") == 0 && i + 1 < argc)
            move_only = atof(argv[++i]);
        else
            clicks = atoi(argv[i]);
    }
    d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr,
                "window_photon: no X display; run it under Xvfb (bench/window/photon.sh)\n");
        return 2;
    }
    Window w = find_lumora(d, DefaultRootWindow(d));
    XWindowAttributes a;
    if (!w || !XGetWindowAttributes(d, w, &a)) {
        fprintf(stderr, "window_photon: no Lumora window on the display; start the game first\n");
        return 2;
    }
    Window child;
    int wx = 0, wy = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &wx, &wy, &child);
    scale = a.width / 640 < a.height / 480 ? a.width / 640 : a.height / 480;
    if (scale < 1) scale = 1;
    origin_x = wx + (a.width - 640 * scale) / 2;
    origin_y = wy + (a.height - 480 * scale) / 2;

    if (move_only > 0) {
        for (double end = now_ms() + move_only * 1000; now_ms() < end; pause_ms(1)) wiggle();
        XCloseDisplay(d);
        return 0;
    }

    if (clicks < 1) clicks = 1;
    double* delays = calloc((size_t)clicks, sizeof *delays);
    if (!delays) return 1;
    int done = 0;
    move_to(kCentreX, kCentreY);
    pause_ms(300);
    for (int i = 0; i < clicks; i++) {
        unsigned long before = fill_pixel();
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XFlush(d);
        double start = now_ms(), last_move = start;
        while (fill_pixel() == before) {
            double t = now_ms();
            if (t - start > 2000) break;
            if (moving && t - last_move >= 1) {
                wiggle();
                last_move = t;
            }
        }
        double delay = now_ms() - start;
        if (delay <= 2000) delays[done++] = delay;
        /* The game takes no click for about 460 ms after a pick (its sound and pause): the
         * next comes past that, or it would wait for the game and count its pause. */
        for (double end = now_ms() + gap; now_ms() < end; pause_ms(1)) {
            if (moving) wiggle();
        }
    }
    if (done == 0) {
        fprintf(stderr, "window_photon: no click changed the number's colour\n");
        free(delays);
        return 1;
    }
    qsort(delays, (size_t)done, sizeof *delays, compare);
    int slow = 0, slower = 0;
    for (int i = 0; i < done; i++) {
        slow += delays[i] > 20;
        slower += delays[i] > 50;
    }
    printf(
        "input to photon, pointer %s, %d of %d clicks seen: median %.2f ms, 90%% %.2f ms, "
        "99%% %.2f ms, max %.2f ms, %d over 20 ms, %d over 50 ms\n",
        moving ? "moving" : "still", done, clicks, delays[done / 2], delays[done * 9 / 10],
        delays[done * 99 / 100], delays[done - 1], slow, slower);
    free(delays);
    XCloseDisplay(d);
    return done == clicks ? 0 : 1;
}
