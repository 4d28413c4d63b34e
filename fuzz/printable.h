// SPDX-License-Identifier: MIT
// What a fuzz target's messages must be, whatever the bytes: printable ASCII only (the quoting's
// "…" aside), in one line, and short. A message that is not aborts the run.
#pragma once

#include <cstdlib>
#include <string>

inline void require_printable(const std::string& message, size_t longest = 400) {
    if (message.size() > longest) std::abort();
    for (size_t i = 0; i < message.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(message[i]);
        if (c >= ' ' && c <= '~') continue;
        if (message.compare(i, 3, "\xe2\x80\xa6") != 0) std::abort();
        i += 2;
    }
}
