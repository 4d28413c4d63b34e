// SPDX-License-Identifier: MIT
// DOS far memory and far code addresses. Every block the program allocates is registered with
// its size, so that a driver handed an address into one can bound what it reads.
#include "host/far_memory.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "host/host.h"

namespace host {
namespace {

struct FarMemory {
    std::map<uintptr_t, uint32_t> blocks;  // start address -> size in bytes
    std::vector<void (*)()> routines;      // far_proc's table; address i belongs to routines[i]
};

FarMemory& far_memory() {
    static FarMemory& f = *new FarMemory;
    return f;
}

// Far code addresses are segment:offset values; each routine gets a segment of its own.
constexpr uint32_t kFirstSegment = 0x3000;
constexpr uint32_t kOffset = 0x0010;

}  // namespace

void* far_alloc(uint32_t bytes) {
    // Zeroed, so that a run does not depend on what the C library left in a block.
    void* block = std::calloc(bytes ? bytes : 1, 1);
    if (!block) return nullptr;
    far_memory().blocks[reinterpret_cast<uintptr_t>(block)] = bytes;
    return block;
}

void far_free(void* block) {
    FarMemory& f = far_memory();
    auto it = f.blocks.find(reinterpret_cast<uintptr_t>(block));
    // A pointer that is not the start of a live block is left alone rather than corrupting the
    // heap.
    if (it == f.blocks.end()) return;
    f.blocks.erase(it);
    std::free(block);
}

uint32_t far_extent(const void* p) {
    FarMemory& f = far_memory();
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    auto it = f.blocks.upper_bound(address);
    if (it == f.blocks.begin()) return 0;
    --it;
    uintptr_t end = it->first + it->second;
    if (address >= end) return 0;
    return static_cast<uint32_t>(end - address);
}

uint32_t far_proc(void (*routine)()) {
    if (!routine) return 0;
    FarMemory& f = far_memory();
    size_t i = 0;
    while (i < f.routines.size() && f.routines[i] != routine) ++i;
    if (i == f.routines.size()) f.routines.push_back(routine);
    return (kFirstSegment + static_cast<uint32_t>(i)) << 16 | kOffset;
}

void (*far_routine(uint32_t address))() {
    FarMemory& f = far_memory();
    uint32_t segment = address >> 16;
    if ((address & 0xFFFF) != kOffset || segment < kFirstSegment) return nullptr;
    size_t i = segment - kFirstSegment;
    return i < f.routines.size() ? f.routines[i] : nullptr;
}

}  // namespace host
