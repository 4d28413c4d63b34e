// The page's boot: configures the machine on the web back end before any static object is
// constructed (the game's `mouse` talks to the mouse driver from its constructor). The page has
// no command line; the game runs in the directory the page put the data files in.
#include "host/backend.h"
#include "host/host.h"
#include "host/web/web.h"

namespace {

__attribute__((constructor(101))) void boot() {
    host::set_window_backend(host::make_web_backend);
    host::configure(host::Options{});
}

}  // namespace
