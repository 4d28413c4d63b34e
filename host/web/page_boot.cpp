// SPDX-License-Identifier: MIT
// The page's boot: configures the machine on the web back end before any static object is
// constructed (the game's `mouse` talks to the mouse driver from its constructor). The page has
// no command line; the game runs in the directory the page put the data files in. The page's
// address may say where the system clock starts (index.html?clock=SECONDS, as --clock does
// headless), so that a page draws the numbers a script run does.
#include <emscripten.h>

#include "host/backend.h"
#include "host/host.h"
#include "host/web/web.h"

// The clock's start in seconds from the page's address, or -1 when it gives none.
EM_JS(double, lumora_js_page_clock, (), { return Lumora.pageClock(); });

namespace {

__attribute__((constructor(101))) void boot() {
    host::Options options;
    double clock = lumora_js_page_clock();
    if (clock >= 0) {
        options.clock = static_cast<int64_t>(clock);
        options.clock_given = true;
    }
    host::set_window_backend(host::make_web_backend);
    host::configure(options);
}

}  // namespace
