// A command code: the first three characters of a line (after leading white space), letters a-z
// folded to upper case. A line shorter than three characters has a shorter code, which matches nothing.
#pragma once
#include <cstdint>

#include "core/text.h"

namespace cx::interp {

class Code {
 public:
  constexpr Code() = default;
  // From a literal or a line start; takes at most three characters as they are.
  constexpr explicit Code(uview text) {
    for (size_t i = 0; i < 3 && i < text.size(); ++i) c_[i] = text[i];
  }
  constexpr uint64_t packed() const { return uint64_t(c_[0]) | (uint64_t(c_[1]) << 16) | (uint64_t(c_[2]) << 32); }
  constexpr Code upper() const {
    Code r;
    for (int i = 0; i < 3; ++i) r.c_[i] = asciiUpper(c_[i]);
    return r;
  }
  constexpr bool operator==(const Code& o) const { return packed() == o.packed(); }
  constexpr bool is(const char16_t (&lit)[4]) const { return *this == Code(uview(lit, 3)); }
  constexpr char16_t operator[](int i) const { return c_[i]; }
  ustr text() const {
    ustr s;
    for (char16_t ch : c_)
      if (ch) s.push_back(ch);
    return s;
  }

 private:
  char16_t c_[3] = {0, 0, 0};
};

}  // namespace cx::interp
