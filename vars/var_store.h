// The variable store: one table of named text variables per scope, a stack of scopes per run.
// Names are kept with ASCII letters in upper case and compared exactly after that folding.
#pragma once
#include <cstdint>
#include <vector>

#include "core/text.h"

namespace cx::vars {

struct VarRecord {
  ustr name;   // upper case (ASCII letters only)
  ustr value;
  uint32_t setTick = 0;
  bool isArrayElement = false;
  uint32_t arrayTag = 0;  // index into the store's array tags (array name and pattern); 0 = none
};

// One scope's records in order of creation, with a hash index on the names. Records move only when
// one is deleted, after which the index is rebuilt.
class Scope {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  const VarRecord& operator[](size_t i) const { return records_[i]; }
  VarRecord& operator[](size_t i) { return records_[i]; }
  const std::vector<VarRecord>& records() const { return records_; }

  // upperName must already be folded.
  size_t find(uview upperName) const;
  // Folds ASCII letters of the name first (without allocating for names of ordinary length).
  size_t findFolding(uview name) const;
  size_t append(VarRecord record);
  // Makes room for this many more records and their index at once, so that a command that creates
  // a big array does not copy the records and rebuild the index again and again while it grows.
  void reserve(size_t more);
  void erase(size_t index);  // moves later records down and re-indexes
  // Removes the records at the given positions (any order, repeats allowed) in one pass and re-indexes
  // once, so that removing many records costs as much as removing one.
  void eraseMany(std::vector<size_t> indices);
  void reindex();
  void clear();

 private:
  static uint64_t hashName(uview name);
  static uint32_t placeOf(uview name);
  void insertIndex(size_t recordIndex);
  void insertSlot(uint64_t slot);
  void grow();
  void resizeIndex(size_t slotCount);  // a power of two
  void rebuildIndex();
  std::vector<VarRecord> records_;
  std::vector<uint64_t> slots_;  // name's place << 32 | record index + 1; 0 = empty
};

struct ArrayTag {
  ustr arrayName;  // upper case
  ustr pattern;
};

// Fixed first records of the global scope, read by position.
enum FixedRecord : size_t { frLineNum = 0, frVarExplicit = 1, frIgnoreSpaces = 2, frLocalVars = 3 };

// The scope stack: element 0 is the global scope.
class VarStore {
 public:
  VarStore();
  std::vector<Scope>& scopes() { return scopes_; }
  const std::vector<Scope>& scopes() const { return scopes_; }
  Scope& global() { return scopes_[0]; }
  const Scope& global() const { return scopes_[0]; }
  Scope& innermost() { return scopes_.back(); }
  size_t depth() const { return scopes_.size(); }
  void pushScope() { scopes_.emplace_back(); }
  void popScope() {
    if (scopes_.size() > 1) scopes_.pop_back();
  }

  // The value of a fixed record of the global scope; nullptr when the record does not exist yet.
  const ustr* fixed(FixedRecord r) const {
    return scopes_[0].size() > size_t(r) ? &scopes_[0][r].value : nullptr;
  }
  bool fixedIs(FixedRecord r, uview v) const {
    const ustr* s = fixed(r);
    return s && *s == v;
  }

  uint32_t tagFor(uview arrayName, uview pattern);
  const ArrayTag& tag(uint32_t id) const { return tags_[id]; }

 private:
  std::vector<Scope> scopes_;
  std::vector<ArrayTag> tags_;
};

}  // namespace cx::vars
