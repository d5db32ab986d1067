/*
 * Implements the size-class store. The first page request reserves the range and commits a page
 * table at its start. Each later 64 KB page goes to one size class and is marked in that table.
 * Blocks come from the class's free list or are cut from its newest page, and release reads the
 * page's mark to find the class. Changes happen under the spin lock, and base_ is published with
 * release order so that owns can read it without the lock.
 */
#include "platform/small_blocks.h"

#include <algorithm>
#include <cstdlib>

namespace cx::platform {

namespace {
constexpr size_t kCommitStep = 1024 * 1024;
}

void SmallBlocks::lock() {
  // Blocks are taken and given back in a few dozen instructions: spin briefly, then let the holder run.
  for (unsigned spins = 0; busy_.test_and_set(std::memory_order_acquire); ++spins) {
    if (spins >= 64) address_space::yield();
  }
}

bool SmallBlocks::reserve() {
  char* base = static_cast<char*>(address_space::reserve(range_));
  if (!base) return false;
  const size_t pages = range_ / kPage;
  // The table holds one byte per page, rounded up to whole pages: a 32 GB range has 524288 pages,
  // which gives an 8-page table.
  const size_t tableBytes = (pages + kPage - 1) / kPage * kPage;
  if (tableBytes >= range_ || !address_space::commit(base, tableBytes)) {
    address_space::unreserve(base, range_);
    return false;
  }
  pageSizes_ = reinterpret_cast<uint8_t*>(base);
  committed_ = tableBytes;
  used_ = tableBytes;
  base_.store(base, std::memory_order_release);
  return true;
}

bool SmallBlocks::newPage(size_t index) {
  char* base = base_.load(std::memory_order_relaxed);
  if (!base) {
    if (failed_ || !reserve()) {
      failed_ = true;
      return false;
    }
    base = base_.load(std::memory_order_relaxed);
  }
  if (range_ - used_ < kPage) return false;
  // Commitment grows in 1 MB steps, capped at the range's end.
  if (used_ + kPage > committed_) {
    const size_t step = std::min(kCommitStep, range_ - committed_);
    if (!address_space::commit(base + committed_, step)) return false;
    committed_ += step;
  }
  // The mark is the index plus 1, so that 0 stays the mark of the table's own pages.
  pageSizes_[used_ / kPage] = static_cast<uint8_t>(index + 1);
  Size& s = sizes_[index];
  s.next = base + used_;
  s.end = s.next + kPage;
  used_ += kPage;
  return true;
}

void* SmallBlocks::allocate(size_t size) {
  if (size > kLargest) return std::malloc(size);
  if (size == 0) size = 1;
  const size_t index = sizeIndex(size);
  const size_t bytes = sizeOf(index);
  lock();
  Size& s = sizes_[index];
  void* p = s.free;
  if (p) {
    s.free = *static_cast<void**>(p);
  } else if (s.end - s.next >= static_cast<ptrdiff_t>(bytes) || newPage(index)) {
    p = s.next;
    s.next += bytes;
  }
  unlock();
  return p ? p : std::malloc(size);
}

void SmallBlocks::release(void* p) {
  if (!p) return;
  if (!owns(p)) {
    std::free(p);
    return;
  }
  const size_t index = pageMark(p) - 1;
  lock();
  Size& s = sizes_[index];
  *static_cast<void**>(p) = s.free;
  s.free = p;
  unlock();
}

uint8_t SmallBlocks::pageMark(const void* p) const {
  const char* base = base_.load(std::memory_order_acquire);
  return pageSizes_[static_cast<size_t>(static_cast<const char*>(p) - base) / kPage];
}

size_t SmallBlocks::blockSize(const void* p) const {
  const size_t mark = pageMark(p);
  return mark ? sizeOf(mark - 1) : 0;
}

}  // namespace cx::platform
