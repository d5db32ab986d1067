/*
 * Converts option text to the stored block and back: ANSI bytes are complemented, then
 * Base64-encoded. Decoding applies the same steps in reverse order.
 */
#include "host/option_block.h"

#include "core/base64.h"
#include "platform/platform.h"

namespace cx::host {

// Complementing a byte twice gives back the original, so one routine serves both directions.
static void complement(std::string& bytes) {
  for (auto& b : bytes) b = char(~static_cast<unsigned char>(b));
}

std::string encodeOptionBlock(uview optionText) {
  std::string bytes = platform::toAnsi(optionText);
  complement(bytes);
  return base64Encode(bytes);
}

ustr decodeOptionBlock(std::string_view block) {
  std::string bytes = base64Decode(block);
  complement(bytes);
  return platform::fromAnsi(bytes);
}

}  // namespace cx::host
