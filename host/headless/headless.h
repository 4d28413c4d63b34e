// The headless back end: a virtual clock, input from the --headless script, no window and no
// audio device. The machine runs on it with --headless and when a service is used before
// configure(). Internal to the host.
#pragma once

#include <memory>

#include "host/backend.h"

namespace host {

std::unique_ptr<Backend> make_headless_backend();

}  // namespace host
