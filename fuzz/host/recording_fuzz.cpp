// SPDX-License-Identifier: MIT
// Any bytes as a recording given to --replay: the reader refuses in one printable line, or
// accepts only what --record writes (input, close, shots by a bare file name, at most as many as a
// replay takes).
#include <string>

#include "fuzz/printable.h"
#include "host/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string message;
    if (!host::recording::load_text("fuzz.rec", text, message)) {
        require_printable(message);
        return 0;
    }
    int shots = 0;
    for (host::script::Events events = host::recording::loaded().events; !events.empty();
         events.pop()) {
        const host::script::Event& e = events.front();
        if (e.verb == host::script::Verb::dump || e.verb == host::script::Verb::wait ||
            e.verb == host::script::Verb::click)
            std::abort();
        if (e.verb == host::script::Verb::shot && ++shots > host::recording::kMostShots)
            std::abort();
        if (e.verb == host::script::Verb::shot && e.path.find('/') != std::string::npos)
            std::abort();
    }
    return 0;
}
