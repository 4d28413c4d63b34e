// SPDX-License-Identifier: MIT
// Any bytes as a recording given to --replay: the reader refuses in one printable line, or
// accepts only what --record writes (input, close, shots by a bare file name).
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
    for (const host::script::Event& e : host::recording::loaded().events) {
        if (e.verb == host::script::Verb::dump) std::abort();
        if (e.verb == host::script::Verb::shot && e.path.find('/') != std::string::npos)
            std::abort();
    }
    return 0;
}
