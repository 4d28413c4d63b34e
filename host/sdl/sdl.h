// The SDL2 back end: the game window, its input and the sound device. The program's boot hands
// it to the machine with set_window_backend(); nothing else in the host names SDL.
#pragma once

#include <memory>

#include "host/backend.h"

namespace host {

std::unique_ptr<Backend> make_sdl_backend();

}  // namespace host
