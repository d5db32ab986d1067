// Quick looks at texts the line cycle asks about all the time: one code unit in a text, four units at
// a time (every stored value and resolved text, often long), and the one-unit values of the switches.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/text.h"
#include "vars/var_store.h"

namespace cx::vars {

inline bool containsUnit(uview text, char16_t unit) {
  constexpr uint64_t kLanes = 0x0001000100010001ull, kHigh = 0x8000 * kLanes;
  const uint64_t wanted = unit * kLanes;
  const char16_t* p = text.data();
  size_t n = text.size();
  for (; n >= 4; p += 4, n -= 4) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    const uint64_t x = w ^ wanted;  // a lane that held the unit is zero now
    if ((x - kLanes) & ~x & kHigh) return true;
  }
  for (; n > 0; ++p, --n)
    if (*p == unit) return true;
  return false;
}

// Whether a switch's text is exactly the one unit ("1", "2", ...): read several times on every line.
inline bool holdsUnit(const ustr* text, char16_t unit) { return text && text->size() == 1 && (*text)[0] == unit; }
inline bool fixedHolds(const VarStore& store, FixedRecord record, char16_t unit) {
  return holdsUnit(store.fixed(record), unit);
}

}  // namespace cx::vars
