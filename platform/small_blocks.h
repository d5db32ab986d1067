// Small blocks for the program's own allocations. Nearly every text, list node and record of a run is
// a block of a few dozen bytes; the system's process heap pays a header, a lock of its own and, under
// some implementations, a search that grows with the number of live blocks for each of them. Here,
// blocks of up to kLargest bytes come from one reserved address range, cut into 64 KB pages that each
// serve one block size; a freed block goes on its size's free list and is handed out again, and pages
// are never given back to the system while the program runs (a script that once held a million
// variables keeps their memory for the next ones, as a growing heap does). Bigger blocks, and every
// block once the range is full, come from malloc; release tells the two apart by address.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace cx::platform {

class SmallBlocks {
 public:
  static constexpr size_t kLargest = 1024;
  static constexpr size_t kPage = 64 * 1024;
  static constexpr size_t kSizes = 28;  // 16..256 by 16, then 320..1024 by 64

  // rangeBytes: the address range reserved on first use (a whole number of pages).
  explicit constexpr SmallBlocks(size_t rangeBytes) : range_(rangeBytes) {}
  SmallBlocks(const SmallBlocks&) = delete;
  SmallBlocks& operator=(const SmallBlocks&) = delete;

  // A block of at least size bytes (aligned to 16 when it comes from the range, as malloc aligns
  // otherwise); nullptr only when malloc fails too.
  void* allocate(size_t size);
  // Any pointer allocate gave, or nullptr.
  void release(void* p);
  // Whether the block came from the range (rather than from malloc).
  bool owns(const void* p) const {
    const uintptr_t base = reinterpret_cast<uintptr_t>(base_.load(std::memory_order_acquire));
    return base != 0 && reinterpret_cast<uintptr_t>(p) - base < range_;
  }
  // The size of the block p sits in (p from the range).
  size_t blockSize(const void* p) const;

  static constexpr size_t sizeIndex(size_t size) {
    return size <= 256 ? (size + 15) / 16 - 1 : 16 + (size - 257) / 64;
  }
  static constexpr size_t sizeOf(size_t index) { return index < 16 ? (index + 1) * 16 : 320 + (index - 16) * 64; }

  // Held around a fork, so that the child's copy is whole, then let go in both processes.
  void lock();
  void unlock() { busy_.clear(std::memory_order_release); }

 private:
  struct Size {
    void* free = nullptr;  // freed blocks, each holding the next one's address
    char* next = nullptr;  // untouched room in the size's newest page
    char* end = nullptr;
  };
  bool reserve();
  bool newPage(size_t index);
  uint8_t pageMark(const void* p) const;  // the page's size index + 1

  std::atomic<char*> base_{nullptr};
  size_t range_;
  size_t committed_ = 0;  // bytes from the start of the range
  size_t used_ = 0;       // bytes handed to pages (the first pages hold the page table)
  bool failed_ = false;   // the range could not be reserved: everything comes from malloc
  uint8_t* pageSizes_ = nullptr;  // per page: its size index + 1; 0 for the table's own pages
  Size sizes_[kSizes]{};
  std::atomic_flag busy_{};
};

// The blocks behind the program's operator new (platform/program_allocator.cpp; builds with a
// sanitizer keep the sanitizer's own).
SmallBlocks& programBlocks();

// The system's side: an address range reserved without memory behind it, committed piece by piece
// (address_space_win32.cpp, address_space_posix.cpp).
namespace address_space {
void* reserve(size_t bytes);              // nullptr when the system refuses
bool commit(void* at, size_t bytes);      // zero-filled, readable and writable
void unreserve(void* at, size_t bytes);
void yield();                             // lets another thread run
// prepare runs before a child process is forked, parent and child after it in each process.
void onFork(void (*prepare)(), void (*parent)(), void (*child)());
}  // namespace address_space

}  // namespace cx::platform
