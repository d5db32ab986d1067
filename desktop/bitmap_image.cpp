#include "desktop/bitmap_image.h"

#include <bit>
#include <cstdint>

#include "dialogs/bitmap_data.h"

namespace cx::desktop {

namespace {

uint32_t le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

constexpr size_t kFileHeader = 14;
constexpr uint32_t kBiBitfields = 3;

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// One colour channel under a mask, widened to 8 bits as the system's own conversion does (the top
// bits repeated into the low ones).
struct Channel {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
  explicit Channel(uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    bits = std::popcount(m >> shift);
    if (bits > 8) {  // keep the top eight bits of a wide channel
      shift += bits - 8;
      bits = 8;
    }
  }
  uint32_t operator()(uint32_t v) const {
    if (bits == 0) return 0;
    uint32_t c = (v >> shift) & ((1u << bits) - 1);
    uint32_t out = 0;
    for (int have = 0; have < 8; have += bits) out |= have + bits <= 8 ? c << (8 - have - bits) : c >> (have + bits - 8);
    return out;
  }
};

// Header fields the checks of a zero-sized image need: such a file is an empty picture, not an error.
bool zeroSized(const std::string& b) {
  if (b.size() < kFileHeader + 12 || b[0] != 'B' || b[1] != 'M') return false;
  const uint32_t headerSize = le32(b, kFileHeader);
  if (headerSize == 12) return le16(b, kFileHeader + 4) == 0 || le16(b, kFileHeader + 6) == 0;
  if (headerSize < 40 || headerSize > b.size() - kFileHeader) return false;
  return le32(b, kFileHeader + 4) == 0 || le32(b, kFileHeader + 8) == 0;
}

}  // namespace

ustr decodeBitmap(const std::string& b, Image& out) {
  out = Image{};
  if (zeroSized(b)) return ustr();
  dialogs::BitmapInfo info;
  if (ustr why = dialogs::checkBitmap(b, info); !why.empty()) return why;
  const uint32_t headerSize = le32(b, kFileHeader);
  const bool core = headerSize == 12;
  const uint32_t compression = core ? 0 : le32(b, kFileHeader + 16);
  // checkBitmap accepts run-length images; their rows have no fixed length, and they are not read here.
  if (compression != 0 && compression != kBiBitfields) return u"Bitmap compression not supported";
  const int bpp = info.bitsPerPixel;
  const int w = info.width;
  const int h = info.height < 0 ? -info.height : info.height;
  const bool topDown = info.height < 0;

  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    const size_t entry = core ? 3 : 4;
    uint32_t colours = core ? 0 : le32(b, kFileHeader + 32);
    if (colours == 0) colours = 1u << bpp;
    const size_t at = kFileHeader + headerSize;  // checkBitmap has checked the table lies in the file
    for (uint32_t i = 0; i < colours; ++i) {
      const size_t p = at + i * entry;
      palette.push_back(rgb(uint8_t(b[p + 2]), uint8_t(b[p + 1]), uint8_t(b[p])));
    }
  }
  Channel red(0), green(0), blue(0);
  if (bpp == 16 || bpp == 32) {
    if (compression == kBiBitfields) {
      // The masks follow a 40-byte header and sit inside the longer ones, at the same place either way.
      if (kFileHeader + 52 > b.size()) return u"Bitmap colour masks truncated";
      red = Channel(le32(b, kFileHeader + 40));
      green = Channel(le32(b, kFileHeader + 44));
      blue = Channel(le32(b, kFileHeader + 48));
    } else if (bpp == 16) {
      red = Channel(0x7C00), green = Channel(0x03E0), blue = Channel(0x001F);
    } else {
      red = Channel(0xFF0000), green = Channel(0xFF00), blue = Channel(0xFF);
    }
  }

  const size_t stride = ((size_t(w) * size_t(bpp) + 31) / 32) * 4;
  out.width = w;
  out.height = h;
  out.pixels.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const size_t row = info.pixelOffset + size_t(topDown ? y : h - 1 - y) * stride;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(b.data()) + row;
    uint32_t* dst = out.pixels.data() + size_t(y) * size_t(w);
    switch (bpp) {
      case 24:
        for (int x = 0; x < w; ++x, p += 3) dst[x] = rgb(p[2], p[1], p[0]);
        break;
      case 32:
        for (int x = 0; x < w; ++x, p += 4) {
          const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
          dst[x] = rgb(red(v), green(v), blue(v));
        }
        break;
      case 16:
        for (int x = 0; x < w; ++x, p += 2) {
          const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
          dst[x] = rgb(red(v), green(v), blue(v));
        }
        break;
      default: {  // 1, 4 or 8 bits: palette indices, the leftmost pixel in the high bits
        const int perByte = 8 / bpp;
        const uint32_t mask = (1u << bpp) - 1;
        for (int x = 0; x < w; ++x) {
          const uint32_t index = (p[x / perByte] >> ((perByte - 1 - x % perByte) * bpp)) & mask;
          dst[x] = index < palette.size() ? palette[index] : 0;  // an index beyond the table reads as black
        }
      }
    }
  }
  return ustr();
}

std::string encodeBitmap24(const Image& image) {
  const size_t stride = ((size_t(image.width) * 3 + 3) / 4) * 4;
  const size_t pixelBytes = stride * size_t(image.height);
  std::string out(54 + pixelBytes, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = char(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, uint32_t(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(image.width));
  put32(22, uint32_t(image.height));
  out[26] = 1;
  out[28] = 24;
  put32(34, uint32_t(pixelBytes));
  for (int y = 0; y < image.height; ++y) {
    char* row = out.data() + 54 + size_t(image.height - 1 - y) * stride;
    for (int x = 0; x < image.width; ++x) {
      const uint32_t c = image.at(x, y);
      row[x * 3] = char(c >> 16);
      row[x * 3 + 1] = char(c >> 8);
      row[x * 3 + 2] = char(c);
    }
  }
  return out;
}

}  // namespace cx::desktop
