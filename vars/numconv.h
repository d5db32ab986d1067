// Lenient text-to-number conversions used by commands.
#pragma once
#include <cstdint>

#include "core/text.h"

namespace cx::vars {

// An integer as the conversions below read it: leading blanks, an optional sign, decimal digits or
// hexadecimal after "$", "x" or "0x", the whole text consumed, the magnitude within 64 bits.
struct IntegerText {
  bool negative = false;
  bool hex = false;
  uint64_t magnitude = 0;
};
bool parseIntegerText(uview text, IntegerText& out);

// Text to a 32-bit integer: leading blanks, an optional sign, decimal digits or hexadecimal after "$",
// "x" or "0x"; the whole text must be consumed; the 64-bit value is cut to its low 32 bits. Any failure
// gives 0.
int32_t MyStrToInt(uview text);
// The same conversion; false when the text is not such an integer.
bool tryStrToInt(uview text, int32_t& out);

}  // namespace cx::vars
