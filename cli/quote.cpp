// SPDX-License-Identifier: MIT
#include "cli/quote.h"

namespace cli {

std::string quote(std::string_view text, size_t length) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Unsigned, so that a byte from 0x80 up indexes `hex` with 8..15, not a negative number.
    for (unsigned char c : text) {
        bool plain = c >= ' ' && c <= '~';
        // Counted before appending, so an escape is never split.
        if (out.size() + (plain ? 1 : 4) > length) return out + "\xe2\x80\xa6";
        if (plain) {
            out += char(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace cli
