// The native build has no user locale for case: it uses the locale-neutral simple mappings.
#include "core/unicode_case.h"

namespace cx {

ustr toUpperUnicode(uview text) {
  ustr out(text);
  for (char16_t& c : out) c = unicode_case::simpleUpper(c);
  return out;
}

ustr toLowerUnicode(uview text) {
  ustr out(text);
  for (char16_t& c : out) c = unicode_case::simpleLower(c);
  return out;
}

}  // namespace cx
