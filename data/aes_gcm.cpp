#include "data/aes_gcm.h"

#include <gcrypt.h>

#include <cstring>

#include "core/base64.h"
#include "core/gcrypt_init.h"

namespace cx::data {

namespace {

constexpr std::string_view kMagic = "CXA1";
constexpr size_t kSalt = 16, kNonce = 12, kTag = 16, kKey = 32;
constexpr size_t kHeader = 4 + 4 + kSalt + kNonce;
// A stored iteration count is outside input: bounded so that a forged one cannot stall the script.
constexpr uint32_t kMinIterations = 1000, kMaxIterations = 10000000;

struct Wiped {
  unsigned char key[kKey] = {};
  ~Wiped() {
    volatile unsigned char* p = key;
    for (size_t i = 0; i < kKey; ++i) p[i] = 0;
  }
};

bool deriveKey(std::string_view password, const unsigned char* salt, uint32_t iterations, Wiped& out) {
  return gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA256, salt, kSalt,
                         iterations, kKey, out.key) == 0;
}

// Runs AES-256-GCM over data in place; encrypting writes the tag, decrypting checks it.
bool gcm(const Wiped& key, const unsigned char* nonce, unsigned char* data, size_t n, unsigned char* tag,
         bool encrypt) {
  gcry_cipher_hd_t h = nullptr;
  if (gcry_cipher_open(&h, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0)) return false;
  bool ok = !gcry_cipher_setkey(h, key.key, kKey) && !gcry_cipher_setiv(h, nonce, kNonce);
  if (ok) {
    ok = encrypt ? !gcry_cipher_encrypt(h, data, n, nullptr, 0) && !gcry_cipher_gettag(h, tag, kTag)
                 : !gcry_cipher_decrypt(h, data, n, nullptr, 0) && !gcry_cipher_checktag(h, tag, kTag);
  }
  gcry_cipher_close(h);
  return ok;
}

}  // namespace

std::string aesEncrypt(std::string_view plain, std::string_view password, uint32_t iterations) {
  ensureGcrypt();
  std::string blob(kHeader + plain.size() + kTag, '\0');
  auto* b = reinterpret_cast<unsigned char*>(blob.data());
  std::memcpy(b, kMagic.data(), 4);
  for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(iterations >> (24 - 8 * i));
  gcry_randomize(b + 8, kSalt, GCRY_STRONG_RANDOM);
  gcry_create_nonce(b + 8 + kSalt, kNonce);
  std::memcpy(b + kHeader, plain.data(), plain.size());
  Wiped key;
  if (!deriveKey(password, b + 8, iterations, key) ||
      !gcm(key, b + 8 + kSalt, b + kHeader, plain.size(), b + kHeader + plain.size(), true))
    return {};
  return base64Encode(blob);
}

std::optional<std::string> aesDecrypt(std::string_view text, std::string_view password) {
  ensureGcrypt();
  if (!base64IsValid(text)) return std::nullopt;
  std::string blob = base64Decode(text);
  if (blob.size() < kHeader + kTag || blob.compare(0, 4, kMagic) != 0) return std::nullopt;
  auto* b = reinterpret_cast<unsigned char*>(blob.data());
  uint32_t iterations = 0;
  for (int i = 0; i < 4; ++i) iterations = iterations << 8 | b[4 + i];
  if (iterations < kMinIterations || iterations > kMaxIterations) return std::nullopt;
  const size_t n = blob.size() - kHeader - kTag;
  Wiped key;
  if (!deriveKey(password, b + 8, iterations, key) ||
      !gcm(key, b + 8 + kSalt, b + kHeader, n, b + kHeader + n, false))
    return std::nullopt;
  return blob.substr(kHeader, n);
}

}  // namespace cx::data
