// SPDX-License-Identifier: MIT
// Far code addresses handed out by far_proc (host.h), resolved back for the drivers that call
// them. Internal to the host.
#pragma once

#include <cstdint>

namespace host {

// The routine far_proc gave `address` to; null for 0 or an address it never gave.
void (*far_routine(uint32_t address))();

}  // namespace host
