#include "vars/var_store.h"

namespace cx::vars {

uint64_t Scope::hashName(uview name) {
  uint64_t h = 1469598103934665603ull;
  for (char16_t c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h ^ (h >> 29);
}

size_t Scope::find(uview name) const {
  if (slots_.empty()) return npos;
  const size_t mask = slots_.size() - 1;
  for (size_t i = hashName(name) & mask;; i = (i + 1) & mask) {
    uint32_t s = slots_[i];
    if (s == 0) return npos;
    if (records_[s - 1].name == name) return s - 1;
  }
}

void Scope::insertIndex(size_t recordIndex) {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hashName(records_[recordIndex].name) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == 0) {
      slots_[i] = static_cast<uint32_t>(recordIndex + 1);
      return;
    }
  }
}

void Scope::grow() {
  size_t cap = slots_.empty() ? 16 : slots_.size() * 2;
  slots_.assign(cap, 0);
  for (size_t i = 0; i < records_.size(); ++i) insertIndex(i);
}

size_t Scope::append(VarRecord record) {
  records_.push_back(std::move(record));
  if ((records_.size() + 1) * 2 > slots_.size()) {
    grow();
  } else {
    insertIndex(records_.size() - 1);
  }
  return records_.size() - 1;
}

void Scope::erase(size_t index) {
  if (index >= records_.size()) return;
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
  reindex();
}

void Scope::reindex() {
  std::fill(slots_.begin(), slots_.end(), 0);
  if ((records_.size() + 1) * 2 > slots_.size()) {
    grow();
    return;
  }
  for (size_t i = 0; i < records_.size(); ++i) insertIndex(i);
}

void Scope::clear() {
  records_.clear();
  slots_.clear();
}

VarStore::VarStore() {
  scopes_.emplace_back();
  tags_.push_back({});
}

uint32_t VarStore::tagFor(uview arrayName, uview pattern) {
  ustr upper = upperAscii(arrayName);
  // Arrays are few; the last tag is the likeliest match while an array is being filled.
  for (size_t i = tags_.size(); i > 1; --i)
    if (tags_[i - 1].arrayName == upper && tags_[i - 1].pattern == pattern) return static_cast<uint32_t>(i - 1);
  tags_.push_back({std::move(upper), ustr(pattern)});
  return static_cast<uint32_t>(tags_.size() - 1);
}

}  // namespace cx::vars
