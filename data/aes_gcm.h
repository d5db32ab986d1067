// Password-based authenticated encryption of texts: PBKDF2-SHA256 with a random salt derives an
// AES-256 key, AES-GCM with a random nonce enciphers the UTF-8 bytes and guards them with a tag, and
// the whole is Base64 text. Any text round-trips, and a changed ciphertext or a wrong password is
// detected instead of giving garbage.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cx::data {

// Layout (before Base64): "CXA1" | iterations (4 bytes, big-endian) | salt (16) | nonce (12) |
// ciphertext | tag (16).
inline constexpr uint32_t kAesIterations = 200000;

std::string aesEncrypt(std::string_view plain, std::string_view password,
                       uint32_t iterations = kAesIterations);
// Nothing when the text is not such a ciphertext, was changed, or the password is wrong.
std::optional<std::string> aesDecrypt(std::string_view text, std::string_view password);

}  // namespace cx::data
