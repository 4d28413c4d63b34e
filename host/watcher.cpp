// SPDX-License-Identifier: MIT
// The watcher beside the game (watcher.h), as the machine's services call it.
#include "host/watcher.h"

#include "host/machine.h"
#include "host/mouse_driver.h"

namespace host {
namespace {

Watcher& installed() {
    static Watcher& w = *new Watcher;
    return w;
}

// A watcher's own doings (its speech, its clicks) are no steps of the program.
bool inside = false;

}  // namespace

void set_watcher(const Watcher& watcher) {
    installed() = watcher;
}

void mouse_moved(int x, int y) {
    mouse_driver::moved(x, y);
}

void mouse_clicked(int x, int y) {
    mouse_driver::pressed(0, x, y);
    mouse_driver::released(0, x, y);
}

bool pointer_shown() {
    return mouse_driver::pointer().shown;
}

namespace watcher {

void reset() {
    if (installed().reset) installed().reset();
}

void step(Service service, unsigned pause_ms) {
    if (!installed().step || inside) return;
    inside = true;
    installed().step(service, pause_ms);
    inside = false;
}

void press_read(int x, int y) {
    if (!installed().press_read || inside) return;
    inside = true;
    installed().press_read(x, y);
    inside = false;
}

bool key(bool extended, int code, int64_t ms) {
    if (!installed().key || inside) return false;
    inside = true;
    bool taken = installed().key(extended, code, ms);
    inside = false;
    return taken;
}

}  // namespace watcher
}  // namespace host
