// SPDX-License-Identifier: MIT
// The back ends a run can be made on: the headless one, part of every build, and the window back
// end of the build, which the program's boot hands over. The one place that names a back end for
// the machine.
#include "host/backend.h"
#include "host/headless/headless.h"

namespace host {
namespace {

BackendMaker& window_maker() {
    static BackendMaker make = nullptr;
    return make;
}

}  // namespace

void set_window_backend(BackendMaker make) {
    window_maker() = make;
}

BackendMaker backend_maker(bool headless) {
    return headless ? make_headless_backend : window_maker();
}

}  // namespace host
