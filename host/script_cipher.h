// The stored script is enciphered with RC4, keyed by the SHA-1 digest of the build passphrase.
// The same operation enciphers and deciphers.
#pragma once
#include <string>
#include <string_view>

namespace cx::host {

std::string rc4Sha1(std::string_view bytes, std::string_view passphrase);
std::string cipherStoredScript(std::string_view bytes);  // with the build passphrase

}  // namespace cx::host
