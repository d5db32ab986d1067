/*
 * Runs bytes through libgcrypt's ARCFOUR stream cipher on a copy of the input. The key is the
 * SHA-1 digest of the passphrase. The library is initialised, the key is derived and set, the copy
 * is enciphered, and then the handle is closed and the key wiped. Errors are thrown only after
 * that cleanup.
 */
#include "host/script_cipher.h"

#include <gcrypt.h>

#include <stdexcept>

#include "core/gcrypt_init.h"
#include "host/build_settings.h"

namespace cx::host {

std::string rc4Sha1(std::string_view bytes, std::string_view passphrase) {
  ensureGcrypt();
  unsigned char key[20];
  // A SHA-1 digest is 20 bytes, which fills the key array exactly.
  gcry_md_hash_buffer(GCRY_MD_SHA1, key, passphrase.data(), passphrase.size());
  gcry_cipher_hd_t h = nullptr;
  if (gcry_cipher_open(&h, GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, 0) != 0)
    throw std::runtime_error("RC4 cipher is not available");
  std::string out(bytes);
  gcry_error_t err = gcry_cipher_setkey(h, key, sizeof key);
  // Empty input skips the encrypt call and comes back empty.
  if (!err && !out.empty())
    err = gcry_cipher_encrypt(h, reinterpret_cast<unsigned char*>(out.data()), out.size(), nullptr, 0);
  gcry_cipher_close(h);  // releases and wipes the cipher state
  // Writing through a volatile pointer keeps the compiler from dropping the wipe.
  volatile unsigned char* wipe = key;
  for (size_t i = 0; i < sizeof key; ++i) wipe[i] = 0;
  if (err) throw std::runtime_error("RC4 cipher failed");
  return out;
}

std::string cipherStoredScript(std::string_view bytes) { return rc4Sha1(bytes, buildPassphrase()); }

}  // namespace cx::host
