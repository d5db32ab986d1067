// TStreamCipher: a small symmetric stream cipher of three 32-bit shift registers. Enciphering and
// deciphering are the same operation: every unit of the text is combined with a key stream by XOR.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/text.h"

namespace cx::data {

class TStreamCipher {
 public:
  enum class Strength { Bits32 = 0, Bits64 = 1, Bits96 = 2 };

  // defaults: R1, R2, R3 used when the key supplies none (all non-zero).
  explicit TStreamCipher(const std::array<uint32_t, 3>& defaults);

  void setStrength(Strength s) { strength_ = s; }
  Strength strength() const { return strength_; }
  void setKey(uview key) { key_ = key; }

  // Key set-up, then every byte is XORed with the next key-stream byte. The key is cleared.
  void cryptBytes(std::string& bytes);
  // The same for a text: each UTF-16 unit's low byte is XORed with the next key-stream byte and its
  // high byte kept, so any text comes back whole (surrogate pairs stay pairs) and the Latin-1 range
  // crypts exactly as its bytes would.
  void cryptText(ustr& text);

  std::array<uint32_t, 3> registers() const { return {r_[0], r_[1], r_[2]}; }
  // Key set-up alone (for tests of the register values).
  void keySetup();
  uint8_t nextByte();

 private:
  void reset();
  static uint32_t step(uint32_t r, int which);

  Strength strength_ = Strength::Bits32;
  ustr key_;
  std::array<uint32_t, 3> defaults_;
  uint32_t r_[3] = {0, 0, 0};
};

}  // namespace cx::data
