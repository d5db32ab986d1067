/*
 * Encodes and decodes base64 through the 64-character alphabet and a 256-entry reverse table built
 * at compile time. Encoding packs each three bytes into four characters and pads a short tail.
 * Decoding collects four sextets while skipping foreign characters, then writes one to three bytes
 * depending on padding. Validation checks only length, alphabet and where padding may stand.
 */
#include "core/base64.h"

#include <array>

namespace cx {

static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Reverse table: each alphabet character maps to its index and every other byte maps to -1, which
// the decoder and the validator test for.
static constexpr std::array<signed char, 256> makeTable() {
  std::array<signed char, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  return t;
}
static constexpr auto kTable = makeTable();

std::string base64Encode(std::string_view in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= in.size(); i += 3) {
    uint32_t v = (uint32_t(uint8_t(in[i])) << 16) | (uint32_t(uint8_t(in[i + 1])) << 8) | uint8_t(in[i + 2]);
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  // A one-byte tail gives two characters and "==", a two-byte tail three characters and "=": "M"
  // (0x4D) gives sextets 19 and 16, so "TQ==".
  size_t rest = in.size() - i;
  if (rest) {
    uint32_t v = uint32_t(uint8_t(in[i])) << 16;
    if (rest == 2) v |= uint32_t(uint8_t(in[i + 1])) << 8;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string base64Decode(std::string_view in) {
  std::string out;
  out.reserve(in.size() / 4 * 3);
  int group[4];
  int n = 0;
  int pads = 0;
  for (char ch : in) {
    if (ch == '=') {
      // "=" counts only after at least two data characters; an earlier one is dropped. Each
      // counted "=" fills a zero sextet and removes one output byte below.
      if (n >= 2) {
        group[n++] = 0;
        ++pads;
      }
    } else {
      int v = kTable[static_cast<unsigned char>(ch)];
      if (v < 0) continue;
      if (pads) {  // data after padding starts a new group
        n = 0;
        pads = 0;
      }
      group[n++] = v;
    }
    if (n == 4) {
      uint32_t v = (uint32_t(group[0]) << 18) | (uint32_t(group[1]) << 12) | (uint32_t(group[2]) << 6) | uint32_t(group[3]);
      out.push_back(char(v >> 16));
      // Two pads leave one byte, one pad leaves two.
      if (pads < 2) out.push_back(char((v >> 8) & 0xFF));
      if (pads < 1) out.push_back(char(v & 0xFF));
      n = 0;
      pads = 0;
    }
  }
  return out;
}

bool base64IsValid(std::string_view in) {
  if (in.size() % 4 != 0) return false;
  size_t pads = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    char ch = in[i];
    if (ch == '=') {
      ++pads;
      // "=" may stand only in the last two places, followed by another "=" or the end; "ab=c" and
      // "a===" both fail.
      if (i + 1 < in.size() && in[i + 1] != '=') return false;
      if (in.size() - i > 2) return false;
    } else if (kTable[static_cast<unsigned char>(ch)] < 0) {
      return false;
    }
  }
  return pads <= 2;
}

}  // namespace cx
