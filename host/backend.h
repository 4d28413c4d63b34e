// SPDX-License-Identifier: MIT
// What a back end gives the machine: a clock, a way to let time pass, input, a screen and a voice.
// The machine's services (host.h) are written once over this; each back end implements it in a
// folder of its own: host/headless/ (the virtual clock and a script), host/sdl/ (a desktop
// window with audio), host/web/ (a browser's canvas and Web Audio). Internal to the host.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "host/host.h"

namespace host {

class Backend {
public:
    virtual ~Backend() = default;

    // Graphics mode on and off. open_screen writes one line to the error stream and returns
    // false when no screen can be had.
    virtual bool open_screen() = 0;
    virtual void close_screen() = 0;

    // Microseconds since the machine was configured: monotonic real time, or virtual time.
    virtual int64_t now_us() = 0;

    // Lets time pass until now_us() >= deadline_us, delivering input (into the keyboard buffer
    // and the mouse driver) and presenting the screen on the way.
    virtual void wait_until(int64_t deadline_us) = 0;

    // Delivers whatever input is pending and presents if due; never blocks.
    virtual void pump() = 0;

    // An input query (kbhit, getch, mouse press or release counts) found nothing to report.
    // SDL: blocks until an event arrives or the next frame is due. Headless: moves the virtual
    // clock to the next scripted event and delivers it; with the script used up, ends the run.
    virtual void idle() = 0;

    // True when the stream is rendered on a thread of its own, a few buffers ahead of what plays
    // (SDL): the program's sounds are then placed, and its pauses paced, by the program's clock
    // rather than by the moment the process got to them (timeline.h, sound_us), so that a busy
    // machine does not move them. The browser renders in step with its own clock.
    virtual bool renders_ahead() const { return false; }

    // The program found a driver's word still set, and may be spinning on it (DriverWord). The
    // browser yields for a moment, so that its audio, which clears the word, can run; elsewhere
    // the driver's side runs by itself and nothing needs doing.
    virtual void busy_read() {}

    // Says a phrase for a player who cannot see the screen (host.h, say); never blocks. A back
    // end without speech ignores it.
    virtual void say(SayKind /*kind*/, std::string_view /*text*/) {}
};

// The back end chosen by configure().
Backend& backend();

// Makes a back end for the run configure() is setting up (options() already holds its options).
using BackendMaker = std::unique_ptr<Backend> (*)();

// The back ends a run can be made on are chosen in one place, backend_registry.cpp: the headless
// one, which every build has, and the window back end that the program's boot hands over before
// configure() (SDL on the desktop, the page's in a browser; null takes it back). The machine
// itself names none of them.
void set_window_backend(BackendMaker make);
// The maker of the back end for a headless run or a window's; null when the build has no window.
BackendMaker backend_maker(bool headless);

}  // namespace host
