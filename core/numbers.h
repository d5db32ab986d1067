// Number <-> text conversions that never consult the C locale: scripts must give the same text on
// every machine, and the decimal separator is a script setting, not a user setting.
#pragma once
#include <cstdint>

#include "core/text.h"

namespace cx {

// General format with at most 15 significant digits and no trailing zeros: fixed notation for
// decimal exponents -4 .. 14 ("0.0001", "123456789012345"), scientific otherwise ("1E-5",
// "1.5E-7", "1E15"; no "+" and no leading zeros in the exponent). NaN gives "NAN", infinities
// "INF" / "-INF", and a negative zero "0".
ustr formatFloat(double v, char16_t decimalSep = u'.');

// formatFloat's text of a whole number below 10^15 in magnitude (digits, a "-" before a negative
// one, "0" for either zero), written into buf without allocating; empty for any other value.
using WholeNumberBuffer = char16_t[24];
uview formatWholeNumber(double v, WholeNumberBuffer& buf);

// Decimal number: optional sign, digits, optional separator and fraction (at least one digit on
// either side), optional exponent ("e"/"E", optional sign, digits). The whole text must convert:
// no blanks, no thousands separators. An underflow gives zero; an overflow fails.
bool parseDecimal(uview text, char16_t decimalSep, double& out);
inline bool parseDecimalStrict(uview text, double& out) { return parseDecimal(text, u'.', out); }

// 64-bit integer: optional sign, then decimal digits, or "$" and hexadecimal digits. A decimal value
// outside the signed range fails; a hexadecimal one may use all 64 bits ("$FFFFFFFFFFFFFFFF" is -1)
// but no more. The whole text must convert.
bool parseInt64(uview text, int64_t& out);

// A "plain number" as the arithmetic commands understand it: not empty; when longer than one
// character it starts with "+", "-" or a digit; no exponent letter after the first character; and
// the whole text is a decimal number with "." as separator.
bool isPlainNumber(uview text, double& out);

// Selects the processor's rounding mode from the low two bits of mode: 0 to nearest (ties to even),
// 1 down, 2 up, 3 toward zero. It governs rounding to whole numbers (std::nearbyint), and through that
// the ROUND function of expressions. Text conversions above are unaffected.
void setFloatRoundMode(int mode);

}  // namespace cx
