/*
 * Reads script integer text: leading spaces, one sign, an optional hex prefix ("$", "x", "X" or
 * "0x"), then digits only. Empty digits, any other character (trailing spaces too) or a magnitude
 * past 64 bits are rejected; MyStrToInt turns every rejection into 0.
 */
#include "vars/numconv.h"

namespace cx::vars {

bool parseIntegerText(uview t, IntegerText& out) {
  size_t i = 0;
  while (i < t.size() && t[i] == u' ') ++i;
  out.negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) out.negative = t[i++] == u'-';
  int base = 10;
  if (i < t.size() && (t[i] == u'$' || t[i] == u'x' || t[i] == u'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  out.hex = base == 16;
  if (i >= t.size()) return false;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    char16_t c = t[i];
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return false;
    // A value beyond 64 bits is no integer at all.
    if (v > (UINT64_MAX - uint64_t(d)) / uint64_t(base)) return false;
    v = v * uint64_t(base) + uint64_t(d);
  }
  out.magnitude = v;
  return true;
}

bool tryStrToInt(uview t, int32_t& out) {
  IntegerText n;
  if (!parseIntegerText(t, n)) return false;
  const uint64_t v = n.magnitude;
  // Decimal text must fit a signed 64-bit value, where a negative may reach 2^63. Hex text skips
  // this check.
  if (!n.hex && (n.negative ? v > 0x8000000000000000ull : v > 0x7FFFFFFFFFFFFFFFull)) return false;
  // The 64-bit result is cut to its low 32 bits.
  uint64_t bits = n.negative ? 0 - v : v;
  // Example: "4294967296" passes the 64-bit check and becomes 0; "-1" and "$FFFFFFFF" both become
  // -1.
  out = static_cast<int32_t>(static_cast<uint32_t>(bits));
  return true;
}

int32_t MyStrToInt(uview text) {
  int32_t v = 0;
  return tryStrToInt(text, v) ? v : 0;
}

}  // namespace cx::vars
