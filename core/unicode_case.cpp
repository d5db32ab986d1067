#include "core/unicode_case.h"

#include <algorithm>

namespace cx::unicode_case {

static char16_t lookUp(const CasePair* table, size_t size, char16_t c) {
  const CasePair* end = table + size;
  const CasePair* hit = std::lower_bound(table, end, c, [](const CasePair& p, char16_t v) { return p.from < v; });
  return (hit != end && hit->from == c) ? hit->to : c;
}

char16_t simpleUpper(char16_t c) {
  if (c < 0x80) return asciiUpper(c);  // most script text: no search
  return lookUp(kToUpper, kToUpperSize, c);
}

char16_t simpleLower(char16_t c) {
  if (c < 0x80) return asciiLower(c);
  return lookUp(kToLower, kToLowerSize, c);
}

}  // namespace cx::unicode_case
