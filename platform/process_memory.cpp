/*
 * Keeps the foreign-memory table and builds item request records as little-endian bytes. All table
 * methods share entries_ under one mutex. A split is inserted right after its entry, so each
 * block's entries stay adjacent and in address order; release's forward merge and blocks() depend
 * on that.
 */
#include "platform/process_memory.h"

namespace cx::platform {

namespace {

constexpr uint64_t kPage = 4096;
constexpr uint64_t kMinBlock = 16384;

// Writes the low bytes of v, least significant first, giving the record little-endian fields.
void put(std::string& s, size_t at, uint64_t v, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) s[at + i] = char(v >> (8 * i));
}

}  // namespace

uint64_t BlockTable::blockSizeFor(uint64_t bytes) {
  // Rounds up to whole pages, then to the minimum: 5000 bytes gives 8192, which is raised to
  // 16384.
  const uint64_t pages = (bytes + kPage - 1) / kPage * kPage;
  return pages < kMinBlock ? kMinBlock : pages;
}

std::optional<uint64_t> BlockTable::allocate(uint64_t bytes) {
  std::lock_guard<std::mutex> g(lock_);
  // A zero-byte request still takes one byte, so every allocation has its own address for release
  // to find.
  if (bytes == 0) bytes = 1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.used || e.size < bytes) continue;
    e.used = true;
    if (e.size > bytes) {
      // The remainder becomes a free entry in the same block: a 16384-byte entry asked for 100
      // bytes leaves 16284 bytes at address + 100.
      Entry rest{e.address + bytes, e.size - bytes, e.block, false};
      e.size = bytes;
      const uint64_t address = e.address;
      entries_.insert(entries_.begin() + std::ptrdiff_t(i) + 1, rest);
      return address;
    }
    return e.address;
  }
  return std::nullopt;
}

void BlockTable::addBlock(uint64_t address, uint64_t size) {
  std::lock_guard<std::mutex> g(lock_);
  entries_.push_back({address, size, blocks_++, false});
}

bool BlockTable::release(uint64_t address) {
  std::lock_guard<std::mutex> g(lock_);
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].address != address || !entries_[i].used) continue;
    entries_[i].used = false;
    // Only following free entries of the same block are merged; a free entry just before this one
    // stays separate.
    while (i + 1 < entries_.size() && !entries_[i + 1].used && entries_[i + 1].block == entries_[i].block) {
      entries_[i].size += entries_[i + 1].size;
      entries_.erase(entries_.begin() + std::ptrdiff_t(i) + 1);
    }
    return true;
  }
  return false;
}

std::vector<BlockTable::Entry> BlockTable::entries() const {
  std::lock_guard<std::mutex> g(lock_);
  return entries_;
}

std::vector<uint64_t> BlockTable::blocks() const {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<uint64_t> out;
  int last = -1;
  for (const Entry& e : entries_)
    if (e.block != last) {
      out.push_back(e.address);
      last = e.block;
    }
  return out;
}

std::string listItemRecord(bool target64, int item, int subItem, uint64_t text, int capacity) {
  const ListItemLayout& l = target64 ? kListItem64 : kListItem32;
  std::string r(l.size, '\0');
  put(r, 0, 0x1 | 0x8, 4);  // LVIF_TEXT | LVIF_STATE
  put(r, 4, uint32_t(item), 4);
  put(r, 8, uint32_t(subItem), 4);
  put(r, l.textPointer, text, target64 ? 8 : 4);
  put(r, l.textMax, uint32_t(capacity), 4);
  return r;
}

std::string treeItemRecord(bool target64, uint64_t item, uint64_t text, int capacity) {
  const TreeItemLayout& l = target64 ? kTreeItem64 : kTreeItem32;
  std::string r(l.size, '\0');
  put(r, 0, 0x1, 4);  // TVIF_TEXT
  put(r, l.item, item, target64 ? 8 : 4);
  put(r, l.textPointer, text, target64 ? 8 : 4);
  put(r, l.textMax, uint32_t(capacity), 4);
  return r;
}

}  // namespace cx::platform
