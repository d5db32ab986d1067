// Looking for one code unit in a text four units at a time: asked of every stored value and resolved
// text, which are often long.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/text.h"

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

}  // namespace cx::vars
