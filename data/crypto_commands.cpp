// GetHash, AESEncrypt and Crypt: one text in, one text out.
#include <gcrypt.h>

#include "data/aes_gcm.h"
#include "data/data_handlers.h"
#include "data/data_params.h"
#include "core/gcrypt_init.h"
#include "data/stream_cipher.h"
#include "host/build_settings.h"
#include "interp/errors.h"
#include "interp/run_context.h"
#include "platform/platform.h"
#include "vars/params.h"

namespace cx::data {

namespace {

using vars::resolveParam;

ustr hexDigest(int algo, std::string_view bytes) {
  ensureGcrypt();
  unsigned char digest[64];
  gcry_md_hash_buffer(algo, digest, bytes.data(), bytes.size());
  static constexpr char kHex[] = "0123456789abcdef";
  ustr out;
  for (unsigned i = 0; i < gcry_md_get_algo_dlen(algo); ++i) {
    out.push_back(char16_t(kHex[digest[i] >> 4]));
    out.push_back(char16_t(kHex[digest[i] & 15]));
  }
  return out;
}

void cxGetHash(RunContext& ctx, const ustr& params) {
  const auto items = vars::splitList(params);
  const ustr text = resolveParam(ctx, listItem(items, 0));
  const ustr algorithm = resolveParam(ctx, listItem(items, 1));
  int algo = 0;
  if (algorithm == u"MD5") algo = GCRY_MD_MD5;
  if (algorithm == u"SHA1") algo = GCRY_MD_SHA1;
  if (algorithm == u"SHA256") algo = GCRY_MD_SHA256;
  if (!algo) return;  // an unknown name leaves the result untouched
  storeValue(ctx, listItem(items, 2), hexDigest(algo, platform::toAnsi(text)));
}

// Encrypts to Base64 text or decrypts it back; the text travels as UTF-8 so that any text
// round-trips. A ciphertext that was changed, or a wrong password, is reported and stores nothing.
void cxAESEncrypt(RunContext& ctx, const ustr& params) {
  const auto items = vars::splitList(params);
  const ustr data = resolveParam(ctx, listItem(items, 0));
  const std::string password = toUtf8(resolveParam(ctx, listItem(items, 1)));
  const bool encrypt = upperAscii(resolveParam(ctx, listItem(items, 2))) == u"ENCRYPT";
  const ustr var = listItem(items, 3);
  if (encrypt) {
    const std::string out = aesEncrypt(toUtf8(data), password);
    if (out.empty()) {
      interp::performError(ctx, u"AESEncrypt: the cipher library failed");
      return;
    }
    storeValue(ctx, var, fromUtf8(out));
    return;
  }
  const auto plain = aesDecrypt(toUtf8(data), password);
  if (!plain) {
    interp::performError(ctx, u"AESEncrypt: the data cannot be decrypted: it is not an AES text of this "
                              u"program, it was changed, or the password is wrong");
    return;
  }
  storeValue(ctx, var, fromUtf8(*plain));
}

void cxCrypt(RunContext& ctx, const ustr& params) {
  const ustr key = resolveParam(ctx, vars::beforeFirstComma(params));
  const uview rest = vars::afterFirstComma(params);
  ustr text, var;
  const size_t comma = rest.find(u',');
  if (comma == uview::npos) {
    text = resolveParam(ctx, rest);
    var = ustr(rest);
  } else {
    text = resolveParam(ctx, rest.substr(0, comma));
    var = ustr(rest.substr(comma + 1));
  }
  TStreamCipher cipher(host::buildCryptRegisters());
  const ustr level = vars::switchValue(ctx, u"%CRYPT_LEVEL%");
  cipher.setStrength(level == u"2"   ? TStreamCipher::Strength::Bits64
                     : level == u"3" ? TStreamCipher::Strength::Bits96
                                     : TStreamCipher::Strength::Bits32);
  cipher.setKey(key);
  cipher.cryptText(text);
  storeValue(ctx, var, text);
}

}  // namespace

std::span<const interp::HandlerEntry> cryptoHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxGetHash", cxGetHash},
      {"cxAESEncrypt", cxAESEncrypt},
      {"cxCrypt", cxCrypt},
  };
  return rows;
}

}  // namespace cx::data
