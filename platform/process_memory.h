// Memory placed in another process for control requests whose records the control reads and writes
// in its own address space (list views, tree views, toolbars). The block bookkeeping and the request
// record layouts are plain code, the same on every build; only platform/win32 reserves and copies.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cx::platform {

// The allocation table of a foreign-process memory manager: blocks reserved in the target, cut into
// entries. An allocation takes the first free entry large enough and splits off the rest; a release
// merges the entry with the free entries that follow it in the same block. Guarded by a lock, since a
// manager may be shared.
class BlockTable {
 public:
  struct Entry {
    uint64_t address = 0;
    uint64_t size = 0;
    int block = 0;
    bool used = false;
  };

  // A new block of at least bytes, in whole 4096-byte pages and no less than 16384 bytes.
  static uint64_t blockSizeFor(uint64_t bytes);

  // The address of a new allocation, or nothing when no free entry is large enough.
  std::optional<uint64_t> allocate(uint64_t bytes);
  // Adds a reserved block as one free entry.
  void addBlock(uint64_t address, uint64_t size);
  // False when the address starts no allocation.
  bool release(uint64_t address);
  std::vector<Entry> entries() const;
  std::vector<uint64_t> blocks() const;  // the start of each block, for releasing them all

 private:
  mutable std::mutex lock_;
  std::vector<Entry> entries_;
  int blocks_ = 0;
};

// The list-view item record (LVITEMW) of a target process, by the target's bitness: mask, item,
// sub-item, state, state mask, text pointer, text capacity, then fields we leave 0.
struct ListItemLayout {
  size_t size, textPointer, textMax;
};
inline constexpr ListItemLayout kListItem32{60, 20, 24};
inline constexpr ListItemLayout kListItem64{88, 24, 32};
// The tree-view item record (TVITEMW): mask, item handle, state, state mask, text pointer, capacity.
struct TreeItemLayout {
  size_t size, item, textPointer, textMax;
};
inline constexpr TreeItemLayout kTreeItem32{40, 4, 16, 20};
inline constexpr TreeItemLayout kTreeItem64{56, 8, 24, 32};

// The record bytes of a list-view text request: mask LVIF_TEXT | LVIF_STATE, the item and sub-item,
// the text buffer's address in the target and its capacity in characters.
std::string listItemRecord(bool target64, int item, int subItem, uint64_t text, int capacity);
// The record bytes of a tree-view text request (mask TVIF_TEXT).
std::string treeItemRecord(bool target64, uint64_t item, uint64_t text, int capacity);

}  // namespace cx::platform
