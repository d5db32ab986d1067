// The stream cipher, hashes and AES: known answers, round trips and tamper detection.
#include <gtest/gtest.h>

#include <set>

#include "core/base64.h"
#include "core/secret_mask.h"
#include "data/aes_gcm.h"
#include "data/stream_cipher.h"
#include "script_harness.h"

using namespace cx;
using namespace cx::test;
using cx::data::TStreamCipher;

namespace {

const std::array<uint32_t, 3> kDefaults = {0x5A3C96E1, 0x1F2E4D7B, 0x6B8A0C35};

std::string hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {d[c >> 4], d[c & 15]};
  return out;
}

std::string keyStream(TStreamCipher::Strength s, uview key, size_t n) {
  TStreamCipher c(kDefaults);
  c.setStrength(s);
  c.setKey(key);
  std::string bytes(n, '\0');
  c.cryptBytes(bytes);
  return bytes;
}

}  // namespace

// Vectors computed by an independent model of the register steps; they pin the constants, the key
// set-up (whole 16-bit codes, cyclic padding, only the first 4/8/12 characters) and the bit order.
TEST(StreamCipher, KnownAnswersAtEachStrength) {
  using S = TStreamCipher::Strength;
  struct Row {
    S strength;
    const char* keyStream16;
    const char* emptyKey8;
  } rows[] = {
      {S::Bits32, "44014aaa94824aa8aa5422a514951548", "84a85284225552aa"},
      {S::Bits64, "3a6bda29e72bc229d42612344acab504", "3ad828d50bd40514"},
      {S::Bits96, "eaabda29e62bc5d1d5ea1234b5367a22", "2820e8066328cbed"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.strength));
    EXPECT_EQ(hex(keyStream(r.strength, u"Secret key 42", 16)), r.keyStream16);
    // Characters past the twelfth are never used.
    EXPECT_EQ(hex(keyStream(r.strength, u"Secret key 42 and more", 16)), r.keyStream16);
    EXPECT_EQ(hex(keyStream(r.strength, u"", 8)), r.emptyKey8);
    EXPECT_EQ(hex(keyStream(r.strength, ustr(12, u'\0'), 8)), r.emptyKey8);
  }
}

TEST(StreamCipher, ShortKeysRepeatAndTheKeyIsCleared) {
  EXPECT_EQ(keyStream(TStreamCipher::Strength::Bits96, u"abc", 32),
            keyStream(TStreamCipher::Strength::Bits96, u"abcabcabcabc", 32));
  TStreamCipher c(kDefaults);
  c.setKey(u"k");
  c.keySetup();
  const auto regs = c.registers();
  std::string empty;
  c.cryptBytes(empty);  // no key now: the empty key's registers
  EXPECT_NE(c.registers(), regs);
}

// Keys whose registers sit at the edges (a single top bit, all ones, one) must still give a key
// stream without a short cycle.
TEST(StreamCipher, KeyStreamNeverDegenerates) {
  const ustr keys[] = {ustr(u"\x80\0\0\0", 4), u"\xFF\xFF\xFF\xFF", ustr(u"\0\0\0\x01", 4), u"a", u"zzzzzzzzzzzz"};
  for (auto s : {TStreamCipher::Strength::Bits32, TStreamCipher::Strength::Bits64, TStreamCipher::Strength::Bits96}) {
    for (const ustr& k : keys) {
      SCOPED_TRACE(toUtf8(k));
      const std::string ks = keyStream(s, k, 8192);
      std::set<char> distinct(ks.begin() + 4096, ks.end());
      EXPECT_GE(distinct.size(), 50u);
      for (size_t period = 1; period <= 2048; ++period)
        ASSERT_NE(ks.compare(4096, 2048, ks, 4096 + period, 2048), 0) << "period " << period;
    }
  }
}

TEST(CryptCommand, RoundTripsAnyTextAtEveryLevel) {
  const ScriptRow rows[] = {
      {"Let>t=Hello, world\nCrypt>key,%t%,c\nCrypt>key,%c%,p\nSOWrite>%p%", "Hello, world"},
      // Characters outside any code page, a surrogate pair and the code-page gap 0x80-0x9F.
      {"Let>CRYPT_LEVEL=2\nLet>t=\xE2\x82\xAC \xC4\x89 \xF0\x9F\x98\x80 \xC2\x81\nCrypt>\xC4\x89k,%t%,c\n"
       "Crypt>\xC4\x89k,%c%,p\nSOWrite>%p%",
       "\xE2\x82\xAC \xC4\x89 \xF0\x9F\x98\x80 \xC2\x81"},
      {"Let>CRYPT_LEVEL=3\nLet>v=abc\nCrypt>,v\nCrypt>,v\nSOWrite>%v%", "abc"},
      {"Crypt>k,,c\nSOWrite>[%c%]", "[]"},
      // The levels differ.
      {"Crypt>k,abcdef,a\nLet>CRYPT_LEVEL=3\nCrypt>k,abcdef,b\nIf>%a%=%b%\nSOWrite>same\nElse\nSOWrite>differ\nEndIf",
       "differ"},
  };
  runScriptRows(rows);
}

TEST(HashCommand, DigestsOfTheAnsiBytes) {
  const ScriptRow rows[] = {
      {"Hash>,MD5,h\nSOWrite>%h%", "d41d8cd98f00b204e9800998ecf8427e"},
      {"Hash>abc,SHA1,h\nSOWrite>%h%", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"Hash>abc,SHA256,h\nSOWrite>%h%", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"Hash>caf\xC3\xA9,MD5,h\nSOWrite>%h%", "961f50f6282239d09e48f812c1ca7276"},
      {"Let>h=kept\nHash>abc,md5,h\nSOWrite>%h%", "kept"},
  };
  runScriptRows(rows);
}

TEST(Aes, RoundTripAndTamperDetection) {
  const std::string plain = "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80, and a long tail of text";
  const std::string c1 = data::aesEncrypt(plain, "pw", 1000);
  const std::string c2 = data::aesEncrypt(plain, "pw", 1000);
  EXPECT_NE(c1, c2);  // fresh salt and nonce every time
  EXPECT_EQ(data::aesDecrypt(c1, "pw"), plain);
  EXPECT_EQ(data::aesDecrypt(data::aesEncrypt("", "", 1000), ""), "");
  EXPECT_FALSE(data::aesDecrypt(c1, "pW"));
  // Every changed byte of the stored form is caught: header, salt, nonce, data and tag.
  const std::string raw = base64Decode(c1);
  for (size_t i = 0; i < raw.size(); ++i) {
    std::string bad = raw;
    bad[i] = char(bad[i] ^ 1);
    EXPECT_FALSE(data::aesDecrypt(base64Encode(bad), "pw")) << "byte " << i;
  }
  EXPECT_FALSE(data::aesDecrypt(base64Encode(raw.substr(0, raw.size() - 1)), "pw"));
  EXPECT_FALSE(data::aesDecrypt("not base64!", "pw"));
}

TEST(AesCommand, EncryptsWithAnyCaseAndReportsTampering) {
  const ScriptRow rows[] = {
      {"AESEncrypt>\xC4\x89 text,pw,EnCrYpT,c\nAESEncrypt>%c%,pw,decrypt,p\nSOWrite>%p%", "\xC4\x89 text"},
      {"AESEncrypt>x,pw,encrypt,c\nAESEncrypt>%c%,other,anything,p\nSOWrite>%p%", "%p%",
       "cannot be decrypted"},
      {"Let>p=kept\nAESEncrypt>QUJD,pw,decrypt,p\nSOWrite>%p%", "kept", "cannot be decrypted"},
  };
  runScriptRows(rows);
}

TEST(SecretMask, LogLinesHidePasswordsAndKeys) {
  struct Row {
    const char* line;
    const char* logged;
  } rows[] = {
      {"DBConnect>Driver={PostgreSQL};Server=h;UID=u;PWD=s3cret;Port=5,h", "DBConnect>Driver={PostgreSQL};Server=h;UID=u;PWD=***;Port=5,h"},
      {"Let>c=Data Source=x;Password = a b", "Let>c=Data Source=x;Password =***"},
      {"Let>OldPwd=1;NewPwd=2", "Let>OldPwd=1;NewPwd=2"},
      {"AESEncrypt>data,my key,ENCRYPT,r", "AESEncrypt>data,***,ENCRYPT,r"},
      {"  Crypt>k3y,text,r", "  Crypt>***,text,r"},
      {"Let>x=1", "Let>x=1"},
  };
  for (const Row& r : rows) EXPECT_EQ(toUtf8(maskLineSecrets(U(r.line))), r.logged) << r.line;
}
