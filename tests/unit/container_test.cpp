/*
 * Exercises how an executable image carries named blocks between upper-case open and close
 * markers: searching them, and appending and saving them through ExeMod. It also exercises the
 * option block, whose bytes are complemented and then base64-encoded, and the script cipher, which
 * is RC4 keyed by the SHA-1 of a passphrase.
 */
#include <gtest/gtest.h>

#include "core/base64.h"
#include "host/ExeMod.h"
#include "host/option_block.h"
#include "host/script_cipher.h"
#include "platform/fake/fake_platform.h"

using namespace cx;
using namespace cx::host;

namespace {

// Builds a lone block, markers included, through the same appendBlock the code under test uses.
std::string block(std::string_view name, std::string_view content) {
  std::string s;
  appendBlock(s, name, content);
  return s;
}

}  // namespace

TEST(Container, BlockSearch) {
  const std::string script = openMarker("script1");
  struct Row {
    const char* what;
    std::string image;
    std::optional<std::string> expected;
  } rows[] = {
      {"plain", "MZcode" + block("script1", "abc"), "abc"},
      {"first of two", "MZ" + block("script1", "one") + block("script1", "two"), "one"},
      {"missing end marker", "MZ" + script + "abc", ""},
      {"end marker before start", "MZ" + closeMarker("script1") + script + "abc", ""},
      {"other data after", "MZ" + block("guid", "{x}") + block("script1", "s") + "trailing junk", "s"},
      {"absent", "MZ" + block("guid", "{x}"), std::nullopt},
      {"empty content", block("cdt", ""), std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::string_view name = std::string_view(r.what) == "empty content" ? "cdt" : "script1";
    auto got = findBlock(r.image, name);
    if (std::string_view(r.what) == "empty content") {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, "");
      continue;
    }
    EXPECT_EQ(got, r.expected);
  }
}

TEST(Container, MarkersAreUpperCaseAndBuiltAtRunTime) {
  // Lower-case names give upper-case markers.
  EXPECT_EQ(openMarker("commandline"), "SO!#COMMANDLINE");
  EXPECT_EQ(closeMarker("cdt"), "EO!#CDT");
}

TEST(Container, ExeModLoadsOwnImageOnFirstUseAndSaves) {
  platform::fake::FakePlatform fp;
  fp.files.files[u"C:\\TOOLS\\CORVEX.EXE"] = "MZbody" + block("guid", "{G}");
  // The image is read on the first extractBlock. A successful save returns an empty string, makes
  // the runtime's folder current, and writes the original image with the new block appended.
  ExeMod exe(fp.files, u"C:\\tools\\corvex.exe");
  EXPECT_EQ(exe.extractBlock(kBlockGuid), std::optional<std::string>("{G}"));
  exe.appendBlock(kBlockScript, "S");
  EXPECT_EQ(exe.saveImage(u"C:\\work\\out.exe"), u"");
  EXPECT_EQ(fp.files.cwd, u"C:\\tools");
  EXPECT_EQ(fp.files.files[u"C:\\WORK\\OUT.EXE"], "MZbody" + block("guid", "{G}") + block("script1", "S"));
}

TEST(OptionBlock, RoundTripsEveryLengthModuloThree) {
  // Lengths 0 to 4 cover every remainder modulo 3, so each padding case is checked. The é checks
  // UTF-8 text.
  for (const char* text : {"", "a", "ab", "abc", "abcd", "/A=1 /B=two words", "caf\xc3\xa9 -HIDE"}) {
    SCOPED_TRACE(text);
    ustr t = fromUtf8(text);
    std::string enc = encodeOptionBlock(t);
    EXPECT_TRUE(base64IsValid(enc));
    EXPECT_EQ(decodeOptionBlock(enc), t);
  }
}

TEST(OptionBlock, BytesAreComplementedBeforeEncoding) {
  // "A" is 0x41; its complement 0xBE encodes as "vg==".
  EXPECT_EQ(encodeOptionBlock(u"A"), "vg==");
}

TEST(OptionBlock, DamagedTextDecodesWithoutFault) {
  // Characters outside the alphabet are passed over; a trailing partial group is ignored.
  EXPECT_EQ(decodeOptionBlock("v*g=="), u"A");
  EXPECT_EQ(decodeOptionBlock("vg==v"), u"A");
  EXPECT_EQ(decodeOptionBlock("!!!"), u"");
  EXPECT_EQ(decodeOptionBlock(""), u"");
}

// Applying the same passphrase twice restores the text, a different passphrase gives other bytes,
// and empty input stays empty.
TEST(ScriptCipher, IsItsOwnInverseAndKeyedByThePassphrase) {
  std::string text = "Let>x=1\r\nSOWriteLn>%x%\r\n";
  std::string c1 = rc4Sha1(text, "abc");
  EXPECT_NE(c1, text);
  EXPECT_EQ(rc4Sha1(c1, "abc"), text);
  EXPECT_NE(rc4Sha1(text, "abd"), c1);
  EXPECT_EQ(cipherStoredScript(cipherStoredScript(text)), text);
  EXPECT_EQ(rc4Sha1("", "abc"), "");
}

// Enciphering zero bytes gives the key stream itself, since XOR with zero leaves it unchanged.
TEST(ScriptCipher, UsesRc4KeyedBySha1OfThePassphrase) {
  // The key stream of RC4 keyed with the 20-byte SHA-1 digest of "abc".
  EXPECT_EQ(rc4Sha1(std::string(8, '\0'), "abc"), std::string("\x9c\x5c\x0a\x6a\xea\xbe\x7e\x54", 8));
}
