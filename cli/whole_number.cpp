// SPDX-License-Identifier: MIT
#include "cli/whole_number.h"

namespace cli {

bool whole_number(std::string_view text, int64_t& value, int64_t max) {
    // Fifteen digits stay below 10^15, so the sum cannot overflow; leading zeros count towards the
    // limit.
    if (text.empty() || text.size() > 15) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > max) return false;
    value = v;
    return true;
}

}  // namespace cli
