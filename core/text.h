// Text helpers shared by every subsystem. Script text is UTF-16: lengths and positions count code
// units, the same on every build.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cx {

using ustr = std::u16string;
using uview = std::u16string_view;

// UTF-8 <-> UTF-16. Invalid UTF-8 bytes become U+FFFD; lone surrogates are written as U+FFFD.
ustr fromUtf8(std::string_view utf8);
std::string toUtf8(uview text);

// Shorthand for literals in code and tests: u8"..." or plain ASCII.
inline ustr U(std::string_view utf8) { return fromUtf8(utf8); }

constexpr char16_t asciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
constexpr char16_t asciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

ustr upperAscii(uview text);
bool equalsNoCaseAscii(uview a, uview b);
bool startsWithNoCaseAscii(uview text, uview prefix);
// Position of needle in text, ASCII letters compared without case; npos when absent.
size_t findNoCaseAscii(uview text, uview needle, size_t from = 0);

// Trim removes every character with a code at or below the blank, as the runtime has always done.
uview trimView(uview text);
uview trimLeftView(uview text);
uview trimRightView(uview text);
inline ustr trim(uview text) { return ustr(trimView(text)); }
inline ustr trimLeft(uview text) { return ustr(trimLeftView(text)); }
inline ustr trimRight(uview text) { return ustr(trimRightView(text)); }

bool contains(uview text, uview needle);
ustr replaceAll(uview text, uview from, uview to);

ustr toDecimal(int64_t value);
ustr toDecimalUnsigned(uint64_t value);

// Splits at every occurrence of sep; an empty text gives one empty item.
std::vector<ustr> splitAll(uview text, char16_t sep);

}  // namespace cx
