/*
 * Backs the address_space calls with VirtualAlloc and VirtualFree: reserve takes an inaccessible
 * range, commit makes pages read-write, and unreserve releases the whole reservation regardless of
 * size.
 */
#include <windows.h>

#include "platform/small_blocks.h"

namespace cx::platform::address_space {

void* reserve(size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS); }

bool commit(void* at, size_t bytes) { return VirtualAlloc(at, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr; }

void unreserve(void* at, size_t) { VirtualFree(at, 0, MEM_RELEASE); }

void yield() { SwitchToThread(); }

void onFork(void (*)(), void (*)(), void (*)()) {}  // processes are never forked here

}  // namespace cx::platform::address_space
