// SPDX-License-Identifier: MIT
// Any bytes as KENO.DAT for the checker: it must report in printable lines, never crash or read
// past the file.
#include <cstdlib>

#include "fuzz/printable.h"
#include "tools/pictures/rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> faults = pictures::check(data, size);
    if (size != pictures::kFileSize && faults.empty()) std::abort();
    for (const std::string& fault : faults) require_printable(fault);
    return 0;
}
