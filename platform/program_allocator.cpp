// The program's operator new and delete draw on the small-block store (small_blocks.h).
#include <new>

#include "platform/small_blocks.h"

namespace cx::platform {

namespace {
// 32 GB of addresses on 64-bit systems (pages are committed as they are needed), 128 MB where the
// address space is 2 GB; past that, blocks come from malloc.
constinit SmallBlocks blocks(sizeof(void*) == 8 ? (size_t(32) << 30) : (size_t(128) << 20));

// A child forked while another thread held the store would find it held forever.
[[maybe_unused]] const bool forkSafe = [] {
  address_space::onFork([] { blocks.lock(); }, [] { blocks.unlock(); }, [] { blocks.unlock(); });
  return true;
}();
}  // namespace

SmallBlocks& programBlocks() { return blocks; }

}  // namespace cx::platform

using cx::platform::programBlocks;

void* operator new(std::size_t size) {
  if (void* p = programBlocks().allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = programBlocks().allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return programBlocks().allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return programBlocks().allocate(size); }
void operator delete(void* p) noexcept { programBlocks().release(p); }
void operator delete[](void* p) noexcept { programBlocks().release(p); }
void operator delete(void* p, std::size_t) noexcept { programBlocks().release(p); }
void operator delete[](void* p, std::size_t) noexcept { programBlocks().release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { programBlocks().release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { programBlocks().release(p); }
