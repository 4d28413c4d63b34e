// The run-time library's far heap: blocks beyond 64 KB, addressed as far pointers.
#pragma once

#include <cstdint>

void* farmalloc(uint32_t nbytes);
void farfree(void* block);
