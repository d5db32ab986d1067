// Case mapping of UTF-16 text for the upper- and lower-case commands. Every code unit maps to exactly
// one code unit, so a converted text keeps its length and every position in it stays valid.
#pragma once
#include <cstddef>

#include "core/text.h"

namespace cx {

// By the user's locale on Windows (the system's case mapping); natively by the simple mappings of the
// Unicode Character Database for every letter of the Basic Multilingual Plane. Surrogate pairs and
// characters without a case pass through unchanged.
ustr toUpperUnicode(uview text);
ustr toLowerUnicode(uview text);

namespace unicode_case {

struct CasePair {
  char16_t from;
  char16_t to;
};

// Generated tables (core/unicode_case_table.cpp), sorted by from.
extern const CasePair kToUpper[];
extern const size_t kToUpperSize;
extern const CasePair kToLower[];
extern const size_t kToLowerSize;

// One code unit through the tables; the unit itself when it has no mapping. Present on every build so
// that the Windows tests can hold the system's mapping against the table.
char16_t simpleUpper(char16_t c);
char16_t simpleLower(char16_t c);

}  // namespace unicode_case
}  // namespace cx
