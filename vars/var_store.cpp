#include "vars/var_store.h"

#include <iterator>

#include <algorithm>

namespace cx::vars {

uint64_t Scope::hashName(uview name) {
  uint64_t h = 1469598103934665603ull;
  for (char16_t c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h ^ (h >> 29);
}

// Where a name goes in the index. A name that ends in a number (one to nine digits, no leading zero) is
// placed by the hash of the text before the number plus the number, so the elements of an array (A_1,
// A_2, ...) take neighbouring slots: filling or walking a big array then goes through the index in
// order instead of with one cache miss per element. Any other name is placed by the hash of all of it.
uint32_t Scope::placeOf(uview name) {
  size_t start = name.size();
  while (start > 0 && name[start - 1] >= u'0' && name[start - 1] <= u'9') --start;
  const size_t digits = name.size() - start;
  if (digits == 0 || digits > 9 || (digits > 1 && name[start] == u'0'))
    return static_cast<uint32_t>(hashName(name) >> 32);
  uint32_t number = 0;
  for (size_t i = start; i < name.size(); ++i) number = number * 10 + (name[i] - u'0');
  return static_cast<uint32_t>(hashName(name.substr(0, start)) >> 32) + number;
}

// A slot holds the name's place in its high half and the record index + 1 in its low half (0 = empty).
// Probing compares places before names, so it reads a record only when the name is almost surely the
// one sought, and growing the table needs no names. Probing steps by an odd stride drawn from the place:
// neighbouring places (an array) then do not pile up into one long run the way stepping by one would,
// where another array's elements landing in it would each walk to its end.
static uint32_t placeOfSlot(uint64_t slot) {
  return static_cast<uint32_t>(slot >> 32);
}

static size_t strideOf(uint32_t place) {
  uint32_t x = place;
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  return (size_t(x) << 1) | 1;
}

NameKey::NameKey(uview name) : upper(upperAscii(name)), place(Scope::placeOf(upper)) {}

void NameKey::assign(uview name) {
  upper.resize(name.size());
  for (size_t i = 0; i < name.size(); ++i) upper[i] = asciiUpper(name[i]);
  place = Scope::placeOf(upper);
}

size_t Scope::find(uview name) const { return slots_.empty() ? npos : findPlaced(name, placeOf(name)); }

size_t Scope::findPlaced(uview name, uint32_t place) const {
  if (slots_.empty()) return npos;
  const size_t mask = slots_.size() - 1;
  const size_t stride = strideOf(place);
  for (size_t i = place & mask;; i = (i + stride) & mask) {
    const uint64_t s = slots_[i];
    if (s == 0) return npos;
    if (placeOfSlot(s) != place) continue;
    const size_t idx = static_cast<uint32_t>(s) - 1;
    if (records_[idx].name == name) return idx;
  }
}

size_t Scope::findFolding(uview name) const {
  char16_t buf[64];
  if (name.size() > std::size(buf)) return find(upperAscii(name));
  for (size_t i = 0; i < name.size(); ++i) buf[i] = asciiUpper(name[i]);
  return find(uview(buf, name.size()));
}

void Scope::insertSlot(uint64_t slot) {
  const uint32_t place = placeOfSlot(slot);
  const size_t mask = slots_.size() - 1;
  const size_t stride = strideOf(place);
  for (size_t i = place & mask;; i = (i + stride) & mask) {
    if (slots_[i] == 0) {
      slots_[i] = slot;
      return;
    }
  }
}

void Scope::insertIndex(size_t recordIndex) {
  insertSlot(uint64_t(placeOf(records_[recordIndex].name)) << 32 | static_cast<uint32_t>(recordIndex + 1));
}

void Scope::grow() { resizeIndex(slots_.empty() ? 16 : slots_.size() * 2); }

void Scope::resizeIndex(size_t slotCount) {
  std::vector<uint64_t> old;
  old.swap(slots_);
  slots_.assign(slotCount, 0);
  for (uint64_t s : old)
    if (s != 0) insertSlot(s);
}

size_t Scope::append(VarRecord record) {
  layoutChanged();
  records_.push_back(std::move(record));
  if ((records_.size() + 1) * 2 > slots_.size()) grow();
  insertIndex(records_.size() - 1);
  return records_.size() - 1;
}

void Scope::reserve(size_t more) {
  const size_t want = records_.size() + more;
  records_.reserve(want);
  if ((want + 1) * 2 > slots_.size()) {
    size_t cap = slots_.empty() ? 16 : slots_.size();
    while ((want + 1) * 2 > cap) cap *= 2;
    resizeIndex(cap);
  }
}

void Scope::erase(size_t index) {
  if (index >= records_.size()) return;
  layoutChanged();
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
  reindex();
}

void Scope::eraseMany(std::vector<size_t> indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  while (!indices.empty() && indices.back() >= records_.size()) indices.pop_back();
  if (indices.empty()) return;
  size_t out = indices.front();
  size_t next = 0;
  for (size_t in = indices.front(); in < records_.size(); ++in) {
    if (next < indices.size() && indices[next] == in) {
      ++next;
      continue;
    }
    records_[out++] = std::move(records_[in]);
  }
  records_.resize(out);
  // A scope that held a big array gives its memory back once most of it is gone.
  if (records_.capacity() > 64 && records_.size() < records_.capacity() / 4) records_.shrink_to_fit();
  rebuildIndex();
}

void Scope::reindex() {
  rebuildIndex();
}

void Scope::rebuildIndex() {
  layoutChanged();
  size_t cap = 16;
  while ((records_.size() + 1) * 2 > cap) cap *= 2;
  slots_.assign(cap, 0);
  for (size_t i = 0; i < records_.size(); ++i) insertIndex(i);
}

void Scope::clear() {
  layoutChanged();
  records_.clear();
  slots_.clear();
}

VarStore::VarStore() {
  Scope::layoutChanged();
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
