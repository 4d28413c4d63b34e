// SPDX-License-Identifier: MIT
// The watcher beside the game: the observer and the board's keys. Linked into the program, it
// installs itself right after the boot has configured the machine, before the game's own
// objects are constructed; the machine never names it.
#include "assist/board_keys.h"
#include "assist/observer.h"
#include "host/watcher.h"

namespace assist {
namespace {

void reset() {
    observer::reset();
    board_keys::reset();
}

__attribute__((constructor(102))) void install() {
    host::Watcher w;
    w.reset = reset;
    w.step = observer::step;
    w.press_read = observer::press_read;
    w.key = board_keys::key;
    host::set_watcher(w);
}

}  // namespace
}  // namespace assist
