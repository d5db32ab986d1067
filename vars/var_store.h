// The variable store: one table of named text variables per scope, a stack of scopes per run.
// Names are kept with ASCII letters in upper case and compared exactly after that folding.
#pragma once
#include <bit>
#include <cstdint>
#include <vector>

#include "core/numbers.h"
#include "core/text.h"

namespace cx::vars {

// A variable's value: its text, and the number that text reads as (isPlainNumber), worked out when a
// command first reads the text as a number or handed over by the arithmetic that wrote it, and
// forgotten whenever the text changes. Every write goes through an assignment here, so the number can
// never outlive its text. Reads see the text only.
class VarValue {
 public:
  VarValue() = default;
  VarValue& operator=(uview v) {
    text_.assign(v);
    number_ = kUnknown;
    return *this;
  }
  VarValue& operator=(const ustr& v) { return *this = uview(v); }
  VarValue& operator=(const char16_t* v) { return *this = uview(v); }
  VarValue& operator=(ustr&& v) {
    text_ = std::move(v);
    number_ = kUnknown;
    return *this;
  }
  // The text of a number written by arithmetic, with the value that text reads as; the caller
  // guarantees isPlainNumber(text) gives exactly that value.
  void assignNumber(uview text, double value) {
    text_.assign(text);
    number_ = value;
  }

  const ustr& text() const { return text_; }
  operator const ustr&() const { return text_; }
  bool empty() const { return text_.empty(); }
  size_t size() const { return text_.size(); }

  // The text read as a plain number; false when it is none.
  bool plainNumber(double& out) const {
    if (!isUnknown(number_)) {
      if (isNotPlain(number_)) return false;
      out = number_;
      return true;
    }
    if (!isPlainNumber(text_, out)) {
      number_ = kNotPlain;
      return false;
    }
    number_ = out;
    return true;
  }

  friend bool operator==(const VarValue& a, uview b) { return uview(a.text_) == b; }
  friend bool operator==(const VarValue& a, const ustr& b) { return a.text_ == b; }
  friend bool operator==(const VarValue& a, const char16_t* b) { return uview(a.text_) == uview(b); }

 private:
  // A plain number is always finite, so two NaNs, told apart by their payload, stand for "not worked
  // out yet" and "not a plain number" without a field of their own (a million variables are common).
  static constexpr uint64_t kUnknownBits = 0x7FF8DEAD00000001ull;
  static constexpr uint64_t kNotPlainBits = 0x7FF8DEAD00000002ull;
  static constexpr double kUnknown = std::bit_cast<double>(kUnknownBits);
  static constexpr double kNotPlain = std::bit_cast<double>(kNotPlainBits);
  static bool isUnknown(double d) { return std::bit_cast<uint64_t>(d) == kUnknownBits; }
  static bool isNotPlain(double d) { return std::bit_cast<uint64_t>(d) == kNotPlainBits; }

  ustr text_;
  mutable double number_ = kUnknown;
};

// A variable name prepared once for repeated look-ups: folded to upper case, with its place in the
// index worked out, so a look-up is one probe and no allocation.
struct NameKey {
  NameKey() = default;
  explicit NameKey(uview name);
  // The key of another name, reusing this one's room.
  void assign(uview name);
  ustr upper;
  uint32_t place = 0;
};

struct VarRecord {
  ustr name;   // upper case (ASCII letters only)
  VarValue value;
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
  size_t find(const NameKey& key) const { return findPlaced(key.upper, key.place); }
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

  // Where a folded name goes in the index.
  static uint32_t placeOf(uview name);

  // Counts every change that adds, removes or moves records in any scope, and every scope added or
  // removed: a look-up remembered under one count holds for as long as the count stays the same.
  static uint64_t layoutCount() { return layoutCount_; }
  static void layoutChanged() { ++layoutCount_; }

 private:
  static uint64_t hashName(uview name);
  size_t findPlaced(uview upperName, uint32_t place) const;
  void insertIndex(size_t recordIndex);
  void insertSlot(uint64_t slot);
  void grow();
  void resizeIndex(size_t slotCount);  // a power of two
  void rebuildIndex();
  std::vector<VarRecord> records_;
  std::vector<uint64_t> slots_;  // name's place << 32 | record index + 1; 0 = empty
  static inline uint64_t layoutCount_ = 1;
};

struct ArrayTag {
  ustr arrayName;  // upper case
  ustr pattern;
};

// Fixed first records of the global scope, read by position.
enum FixedRecord : size_t { frLineNum = 0, frVarExplicit = 1, frIgnoreSpaces = 2, frLocalVars = 3 };

class VarStore;

// Where a bare-name look-up from a given scope outwards found its name (or that no scope holds it),
// remembered by the line that asks again and again.
struct LookupMemo {
  const VarStore* store = nullptr;
  uint64_t layout = 0;
  size_t start = 0;
  size_t scope = 0, index = 0;
  bool found = false;
};

// The scope stack: element 0 is the global scope.
class VarStore {
 public:
  VarStore();
  ~VarStore() { Scope::layoutChanged(); }
  VarStore(const VarStore&) = delete;
  VarStore& operator=(const VarStore&) = delete;
  std::vector<Scope>& scopes() { return scopes_; }
  const std::vector<Scope>& scopes() const { return scopes_; }
  Scope& global() { return scopes_[0]; }
  const Scope& global() const { return scopes_[0]; }
  Scope& innermost() { return scopes_.back(); }
  size_t depth() const { return scopes_.size(); }
  void pushScope() {
    scopes_.emplace_back();
    Scope::layoutChanged();
  }
  void popScope() {
    if (scopes_.size() > 1) scopes_.pop_back();
    Scope::layoutChanged();
  }

  // The record of the first scope from start outwards (towards the global scope) that holds the name;
  // nullptr when none does. Answered from the memo while nothing has moved.
  VarRecord* find(const NameKey& key, size_t start, LookupMemo& memo) {
    if (memo.store == this && memo.layout == Scope::layoutCount() && memo.start == start)
      return memo.found ? &scopes_[memo.scope][memo.index] : nullptr;
    memo.store = this;
    memo.layout = Scope::layoutCount();
    memo.start = start;
    memo.found = false;
    for (size_t s = start + 1; s-- > 0;) {
      const size_t idx = scopes_[s].find(key);
      if (idx != Scope::npos) {
        memo.found = true;
        memo.scope = s;
        memo.index = idx;
        return &scopes_[s][idx];
      }
    }
    return nullptr;
  }

  // The value of a fixed record of the global scope; nullptr when the record does not exist yet.
  const ustr* fixed(FixedRecord r) const {
    return scopes_[0].size() > size_t(r) ? &scopes_[0][r].value.text() : nullptr;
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
