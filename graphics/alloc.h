// The run-time library's far heap: blocks beyond 64 KB, addressed as far pointers. C functions,
// as in the run-time library, so that a test can wrap them by their plain names.
#pragma once

#include <cstdint>

extern "C" {
void* farmalloc(uint32_t nbytes);
void farfree(void* block);
}
