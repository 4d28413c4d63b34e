// SPDX-License-Identifier: MIT
// The web back end: the page's canvas, its key and mouse events and Web Audio, for the build that
// runs in a browser. The web boot hands it to the machine with set_window_backend(). Internal to
// the host.
#pragma once

#include <memory>

#include "host/backend.h"

namespace host {

std::unique_ptr<Backend> make_web_backend();

}  // namespace host
