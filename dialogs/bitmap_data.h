// Bitmap file images written into scripts as hexadecimal digits, and the checks every decoded image
// passes before a window may use it: a truncated or hostile image is refused, never read past its end.
#pragma once
#include <string>
#include <vector>

#include "core/text.h"

namespace cx::dialogs {

// Two hexadecimal digits per byte, up to the first character that is not a hexadecimal digit (an odd
// last digit is dropped).
std::string hexToBytes(uview text);

struct BitmapInfo {
  int width = 0;
  int height = 0;  // negative for top-down images
  int bitsPerPixel = 0;
  size_t pixelOffset = 0;
};

// Checks a bitmap file image: its headers, palette and pixel rows must lie inside the bytes. Returns an
// empty text when it is sound, otherwise why it is not.
ustr checkBitmap(const std::string& bytes, BitmapInfo& info);

// The embedded bitmap named name: a script line that is exactly name followed by ":" (looked for from
// the first line to the last but one), then the lines after it up to the first empty line, joined and
// read as hexadecimal digits. Empty when there is no such line.
std::string embeddedBitmap(const std::vector<ustr>& lines, uview name);

// The bytes of a BitmapData text: line breaks removed, then read as hexadecimal digits.
std::string bitmapDataBytes(uview text);

}  // namespace cx::dialogs
