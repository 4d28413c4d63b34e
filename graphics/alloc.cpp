// SPDX-License-Identifier: MIT
// The far heap, over the host's far memory so that drivers can bound what they read.
#include "graphics/alloc.h"

#include "host/host.h"

void* farmalloc(uint32_t nbytes) {
    return host::far_alloc(nbytes);
}

void farfree(void* block) {
    host::far_free(block);
}
