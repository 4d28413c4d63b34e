// SPDX-License-Identifier: MIT
// Any bytes as KENO.DAT for the checker: it must report, never crash or read past the file.
#include <cstdlib>

#include "tools/pictures/rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> faults = pictures::check(data, size);
    if (size != pictures::kFileSize && faults.empty()) std::abort();
    return 0;
}
