// SPDX-License-Identifier: MIT
// Any bytes as a headless script: the parser refuses in one printable line, or gives events in
// time order within the clock's range, on the screen, with file names that hold no NUL.
#include <string>
#include <vector>

#include "fuzz/printable.h"
#include "host/script.h"
#include "host/host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace host::script;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Event> events;
    Error error;
    if (!parse(text, events, error)) {
        require_printable(error.message);
        if (error.line < 1) std::abort();
        return 0;
    }
    int64_t last = 0;
    for (const Event& e : events) {
        if (e.ms < last || e.ms > kLatestMs) std::abort();
        if (e.x < 0 || e.x >= host::kScreenWidth || e.y < 0 || e.y >= host::kScreenHeight)
            std::abort();
        if (e.path.find('\0') != std::string::npos) std::abort();
        last = e.ms;
    }
    return 0;
}
