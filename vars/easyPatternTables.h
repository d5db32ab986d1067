// Fixed data behind easy patterns: the keyword table, the EBCDIC code table and the two escaping
// rules. Shared by the tokenizer and the translation; tests read the tables through here too.
#pragma once
#include <cstdint>
#include <span>

#include "core/text.h"

namespace cx::vars::easy {

// Class content that stands for "any character". It is written as "." on output and never put
// between brackets. No real class content can equal it: escaped text puts a backslash only before
// - [ \ ] ^, no table row starts with a backslash and a blank, and "\xHH" codes start with "\x".
// So "< ### >" stays a class of blanks and number signs.
inline constexpr uview kAnyCharClass = u"\\ ### ";

struct KeywordRow {
  uview keyword;
  // For a class row the text between "[" and "]"; for any other row the ready expression (empty for
  // the special words that the translation handles itself).
  uview regExpr;
  bool isClass;
  bool isQuantifier;
};

// Every row in table order. The order matters only for the lookup (first match wins).
std::span<const KeywordRow> keywordTable();

// The first row whose keyword equals word, ASCII letters compared without case; nullptr if none.
const KeywordRow* findKeyword(uview word);

// EBCDIC code of a character code 0 to 255.
uint8_t ebcdicCode(uint8_t code);

// A backslash before each of $ ( ) * + . ? [ \ ] ^ { | } so the text matches itself outside a class.
ustr escapeLiteral(uview text);
// A backslash before each of - [ \ ] ^ so the text can stand inside a bracketed class.
ustr escapeClass(uview text);

}  // namespace cx::vars::easy
