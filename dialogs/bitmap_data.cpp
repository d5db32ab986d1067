/*
 * Turns hexadecimal script text into bytes and vets those bytes as a bitmap file image before any
 * window uses them. hexToBytes is the single decoder; embeddedBitmap and bitmapDataBytes only
 * gather the digits from script lines and then call it. checkBitmap reads the file and info
 * headers through the little-endian helpers and fills BitmapInfo only after every size, palette
 * and pixel-row test has passed, so a caller must see an empty result before trusting info.
 */
#include "dialogs/bitmap_data.h"

#include <cstdint>

namespace cx::dialogs {

namespace {

// Any other character gives -1, which hexToBytes takes as the end of the data.
int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The caller must already know that at + 3 lies inside b. For example, the bytes 36 00 00 00 read
// as 54.
uint32_t le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

constexpr size_t kFileHeader = 14;
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
// With at most 32768 by 32768 pixels at 32 bits, the stride is 131072 bytes and stride times rows
// stays near 4.3e9, far below 64-bit overflow.
constexpr int64_t kMaxSide = 32768;  // larger sides are refused before any size is computed

}  // namespace

std::string hexToBytes(uview text) {
  std::string out;
  out.reserve(text.size() / 2);
  // Stopping at i + 1 drops a lone last digit, so "ABC" gives the single byte 0xAB.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int h = hexValue(text[i]), l = hexValue(text[i + 1]);
    if (h < 0 || l < 0) break;
    out.push_back(char(h * 16 + l));
  }
  return out;
}

ustr checkBitmap(const std::string& b, BitmapInfo& info) {
  // The reads below reach at most offset 14 + 11, inside the 14-byte file header plus the 12-byte
  // core header.
  if (b.size() < kFileHeader + 12) return u"Bitmap too short";
  if (b[0] != 'B' || b[1] != 'M') return u"Not a bitmap";
  const uint32_t offBits = le32(b, 10);
  const uint32_t headerSize = le32(b, kFileHeader);
  // Here the size is at least 26, so the subtraction cannot wrap.
  if (headerSize < 12 || headerSize > b.size() - kFileHeader) return u"Bitmap header truncated";
  int64_t width, height;
  uint32_t bpp, compression = kBiRgb, colours = 0;
  if (headerSize == 12) {  // the old core header
    width = le16(b, kFileHeader + 4);
    // Width is read unsigned, so values up to 65535 fail the side limit; height is signed, so a
    // negative height marks a top-down image.
    height = int16_t(le16(b, kFileHeader + 6));
    bpp = le16(b, kFileHeader + 10);
  } else {
    // The info-header reads reach offset 14 + 35, so a shorter header cannot be read.
    if (headerSize < 40) return u"Bitmap header truncated";
    width = int32_t(le32(b, kFileHeader + 4));
    height = int32_t(le32(b, kFileHeader + 8));
    bpp = le16(b, kFileHeader + 14);
    compression = le32(b, kFileHeader + 16);
    colours = le32(b, kFileHeader + 32);
  }
  if (width <= 0 || width > kMaxSide || height == 0 || height > kMaxSide || height < -kMaxSide)
    return u"Bitmap size out of range";
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return u"Bitmap colour depth not supported";
  size_t palette = 0;
  const size_t entry = headerSize == 12 ? 3 : 4;
  // A colour count of 0 means the full palette: at 8 bpp that is 256 entries of 4 bytes, or 1024
  // bytes.
  if (bpp <= 8) {
    const uint32_t maxColours = 1u << bpp;
    if (colours == 0) colours = maxColours;
    if (colours > maxColours) return u"Bitmap palette too large";
    palette = size_t(colours) * entry;
  } else if (compression == kBiBitfields && headerSize == 40) {
    palette = 12;  // three colour masks follow the header
  }
  const size_t tablesEnd = kFileHeader + headerSize + palette;
  if (tablesEnd > b.size()) return u"Bitmap palette truncated";
  // Because the offset must be below the size, a file with no pixel bytes at all is refused.
  if (offBits < tablesEnd || offBits >= b.size()) return u"Bitmap pixel offset out of range";
  const uint64_t rows = uint64_t(height < 0 ? -height : height);
  if (compression == kBiRgb || compression == kBiBitfields) {
    // Rows are padded to 4 bytes: width 3 at 24 bpp gives (72 + 31) / 32 = 3 words, or 12 bytes
    // per row.
    const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
    if (stride * rows > b.size() - offBits) return u"Bitmap pixels truncated";
  } else if (!((compression == kBiRle8 && bpp == 8) || (compression == kBiRle4 && bpp == 4))) {
    return u"Bitmap compression not supported";
  }
  info.width = int(width);
  info.height = int(height);
  info.bitsPerPixel = int(bpp);
  info.pixelOffset = offBits;
  return ustr();
}

std::string embeddedBitmap(const std::vector<ustr>& lines, uview name) {
  const ustr marker = ustr(name) + u":";
  // The marker cannot be the last line, since the digits follow it; only its first occurrence
  // counts.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != marker) continue;
    ustr hex;
    for (size_t j = i + 1; j < lines.size() && !lines[j].empty(); ++j) hex += lines[j];
    return hexToBytes(hex);
  }
  return std::string();
}

std::string bitmapDataBytes(uview text) {
  ustr hex;
  hex.reserve(text.size());
  // Only line breaks are removed, so a space or other stray character still ends the data in
  // hexToBytes.
  for (char16_t c : text)
    if (c != u'\r' && c != u'\n') hex += c;
  return hexToBytes(hex);
}

}  // namespace cx::dialogs
