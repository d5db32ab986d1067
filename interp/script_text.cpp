/*
 * Turns script file bytes into text, choosing the decoding by byte-order mark, and splits that
 * text into lines.
 */
#include "interp/script_text.h"

#include "platform/platform.h"

namespace cx::interp {

std::vector<ustr> splitLines(uview text) {
  std::vector<ustr> lines;
  size_t start = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR LF is one break, so "a\r\n\r\nb" gives "a", "", "b".
      if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  // Text after the last break becomes a line. "a\n" gives just "a", and empty text gives no lines.
  if (start < n) lines.emplace_back(text.substr(start));
  return lines;
}

static ustr decodeUtf16(std::string_view b, bool bigEndian) {
  ustr out;
  out.reserve(b.size() / 2);
  // An odd trailing byte is dropped.
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    auto lo = static_cast<unsigned char>(b[i]);
    auto hi = static_cast<unsigned char>(b[i + 1]);
    out.push_back(bigEndian ? char16_t((lo << 8) | hi) : char16_t((hi << 8) | lo));
  }
  return out;
}

ustr decodeScriptBytes(std::string_view b) {
  // The mark itself is stripped before decoding.
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") return fromUtf8(b.substr(3));
  if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE") return decodeUtf16(b.substr(2), false);
  if (b.size() >= 2 && b.substr(0, 2) == "\xFE\xFF") return decodeUtf16(b.substr(2), true);
  return platform::fromAnsi(b);
}

}  // namespace cx::interp
