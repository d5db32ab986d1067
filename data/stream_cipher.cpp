#include "data/stream_cipher.h"

#include <algorithm>

namespace cx::data {

namespace {

// Feedback constants. The tap masks have bit 1 set, so a feedback step always makes an odd register
// even (otherwise an odd register would flip between two values for ever); the set masks are
// non-zero and the clear masks keep every bit a shift can leave, so a register never reaches 0.
// Together these keep the key stream from degenerating into a short cycle whatever the key.
constexpr uint32_t kTap[3] = {0x80000062u, 0x40000022u, 0x10000006u};
constexpr uint32_t kSet[3] = {0x40000000u, 0x20000000u, 0x08000000u};
constexpr uint32_t kClear[3] = {0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu};

}  // namespace

TStreamCipher::TStreamCipher(const std::array<uint32_t, 3>& defaults) : defaults_(defaults) {
  for (uint32_t& d : defaults_) {
    if (d == 0) d = 1;  // a zero register would never move
  }
  reset();
}

void TStreamCipher::reset() {
  r_[0] = defaults_[0];
  switch (strength_) {
    case Strength::Bits32: r_[1] = r_[2] = defaults_[0]; break;
    case Strength::Bits64: r_[1] = r_[2] = defaults_[1]; break;
    case Strength::Bits96:
      r_[1] = defaults_[1];
      r_[2] = defaults_[2];
      break;
  }
}

uint32_t TStreamCipher::step(uint32_t r, int which) {
  if (r & 1u) return (r ^ (kTap[which] >> 1)) | kSet[which];
  return (r >> 1) & kClear[which];
}

void TStreamCipher::keySetup() {
  ustr key = key_.empty() ? ustr(1, u'\0') : key_;
  const size_t original = key.size();
  for (size_t i = 0; key.size() < 12; ++i) key.push_back(key[i % original]);
  for (int i = 0; i < 4; ++i) {
    // The whole 16-bit code is combined, not only its low byte.
    r_[0] = (r_[0] << 8) | key[i];
    if (strength_ != Strength::Bits32) r_[1] = (r_[1] << 8) | key[4 + i];
    if (strength_ == Strength::Bits96) r_[2] = (r_[2] << 8) | key[8 + i];
  }
  if (strength_ == Strength::Bits32) r_[1] = r_[2] = r_[0];
  if (strength_ == Strength::Bits64) r_[2] = r_[1];
  if (r_[0] == 0) r_[0] = defaults_[0];
  if (r_[1] == 0) r_[1] = strength_ == Strength::Bits32 ? r_[0] : defaults_[1];
  if (r_[2] == 0) r_[2] = strength_ == Strength::Bits64 ? r_[1] : defaults_[2];
  std::fill(key.begin(), key.end(), u'\0');
  std::fill(key_.begin(), key_.end(), u'\0');
  key_.clear();
}

uint8_t TStreamCipher::nextByte() {
  uint8_t out = 0;
  if (strength_ == Strength::Bits32) {
    for (int i = 0; i < 8; ++i) {
      const uint8_t bit = r_[0] & 1u;
      r_[0] = step(r_[0], 0);
      out = uint8_t(out << 1 | bit);
    }
    return out;
  }
  uint8_t x = r_[1] & 1u, y = r_[2] & 1u;
  for (int i = 0; i < 8; ++i) {
    if (r_[0] & 1u) {
      r_[0] = step(r_[0], 0);
      x = r_[1] & 1u;
      r_[1] = step(r_[1], 1);
    } else {
      r_[0] = step(r_[0], 0);
      y = r_[2] & 1u;
      r_[2] = step(r_[2], 2);
    }
    out = uint8_t(out << 1 | (x ^ y));
  }
  return out;
}

void TStreamCipher::cryptBytes(std::string& bytes) {
  keySetup();
  for (char& c : bytes) c = char(uint8_t(c) ^ nextByte());
}

void TStreamCipher::cryptText(ustr& text) {
  keySetup();
  for (char16_t& c : text) c = char16_t(c ^ nextByte());
}

}  // namespace cx::data
