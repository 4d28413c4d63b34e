// SPDX-License-Identifier: MIT
// The program's boot: reads the command line and configures the machine, on the SDL back end or
// the headless one, before any static object is constructed (the game's `mouse` talks to the
// mouse driver from its constructor). Runs from the start-up's constructor table, ahead of the
// ordinary constructors; glibc hands it the command line.
#include "host/backend.h"
#include "host/command_line.h"
#include "host/host.h"
#include "host/sdl/sdl.h"
#include "host/window_icon.h"

namespace {

__attribute__((constructor(101))) void boot(int argc, char** argv, char**) {
    host::set_window_backend(host::make_sdl_backend);
    host::Options options = host::parse_command_line(argc, argv);
    options.window_icon = host::window_icon;
    options.window_icon_size = host::window_icon_size;
    host::configure(options);
}

}  // namespace
