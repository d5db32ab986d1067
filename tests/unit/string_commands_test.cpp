// The string commands run through script text: each row is a script and what it writes.
#include <gtest/gtest.h>

#include <span>

#include "core/base64.h"
#include "core/unicode_case.h"
#include "platform/platform.h"
#include "script_harness.h"

namespace cx::test {
namespace {

using Row = ScriptRow;

// Passes each test's local array to runScriptRows as a span. Each row is a script, the text it
// must write, and an optional expected message.
void runRows(std::span<const Row> rows) { runScriptRows(rows); }

// Start is 1-based, and a start of 0 acts as 1. A length past the end is cut short. A start past
// the end or a negative length gives empty. Positions count UTF-16 units. On an error r is never
// set, so "%r%" stays literal in the output.
TEST(StringCommands, SubString) {
  const Row rows[] = {
      {"MidStr>abcdef,2,3,r\nSOWrite>%r%", "bcd"},
      {"MidStr>abcdef,0,2,r\nSOWrite>%r%", "ab"},
      {"MidStr>abcdef,5,10,r\nSOWrite>%r%", "ef"},
      {"MidStr>abcdef,7,1,r\nSOWrite>[%r%]", "[]"},
      {"MidStr>abcdef,2,-1,r\nSOWrite>[%r%]", "[]"},
      {"MidStr>na\u00efve,3,1,r\nSOWrite>%r%", "\u00ef"},
      // A character outside the Basic Multilingual Plane is two code units.
      {"MidStr>a\U0001F600b,2,2,r\nSOWrite>%r%", "\U0001F600"},
      {"MidStr>abcdef,x,2,r\nSOWrite>[%r%]", "[%r%]", "Error in SubString Command."},
      // Strict integers: no blanks, no hexadecimal.
      {"MidStr>abcdef, 2,2,r", "", "Error in SubString Command."},
      {"MidStr>abcdef,$2,2,r", "", "Error in SubString Command."},
      {"Let>e=\nMidStr>e,1,1,r", "", "Error in SubString Command."},
      {"MidStr>abc,1,1,", "", "Error in SubString Command."},
      // Bad inputs and no result name: still one report, not silence.
      {"MidStr>abc,x,1,", "", "Error in SubString Command."},
  };
  runRows(rows);
}

// Searching "abcabc" for b from 3 finds 5. With FALSE in either case, the result is counted from
// the start position instead: 5-3+1=3. The search is case-sensitive, and a start of 0 searches
// from the beginning. In "a\U0001F600b\U0001F600" each emoji is two units, so the second one
// begins at 5. An empty text gives 0, but an empty search string is an error.
TEST(StringCommands, Position) {
  const Row rows[] = {
      {"Position>b,abcabc,3,p\nSOWrite>%p%", "5"},
      {"Position>b,abcabc,3,p,FALSE\nSOWrite>%p%", "3"},
      {"Position>b,abcabc,3,p,false\nSOWrite>%p%", "3"},
      {"Position>b,abcabc,7,p\nSOWrite>%p%", "0"},
      {"Position>B,abcabc,1,p\nSOWrite>%p%", "0"},
      {"Position>b,abcabc,0,p\nSOWrite>%p%", "2"},
      {"Position>\U0001F600,a\U0001F600b\U0001F600,3,p\nSOWrite>%p%", "5"},
      {"Let>e=\nPosition>a,e,1,p\nSOWrite>%p%", "0"},
      {"Position>b,abc,x,p", "", "Error in Position Command."},
      {"Let>e=\nPosition>e,abc,1,p", "", "Error in Position Command."},
      {"Position>b,abc,1,", "", "Error in Position Command."},
  };
  runRows(rows);
}

// Length counts UTF-16 units, so "a" plus one emoji is 3. Separate keeps empty pieces, and a
// trailing separator adds one empty member. The base name shows "<array>". An empty source gives
// count 0. An empty separator also gives 0 and creates no members, so %arr_1% stays literal.
// StringReplace is case-sensitive, and its three-parameter form writes back into the named
// variable. An empty search string leaves the text unchanged.
TEST(StringCommands, LengthSplitAndReplace) {
  const Row rows[] = {
      {"Length>h\u00e9llo,n\nSOWrite>%n%", "5"},
      {"Length>a\U0001F600,n\nSOWrite>%n%", "3"},
      {"Separate>a;b;;c,;,arr\nSOWrite>%arr_count%:%arr_1%|%arr_2%|%arr_3%|%arr_4%|%arr%", "4:a|b||c|<array>"},
      {"Separate>a;b;,;,arr\nSOWrite>%arr_count%:[%arr_3%]", "3:[]"},
      {"Separate>a--b--c,--,arr\nSOWrite>%arr_count%:%arr_3%", "3:c"},
      {"Let>e=\nSeparate>e,;,arr\nSOWrite>%arr_count%:%arr%", "0:<array>"},
      {"Let>e=\nSeparate>abc,e,arr\nSOWrite>%arr_count%:%arr_1%", "0:%arr_1%"},
      {"StringReplace>a-b-c,-,+,r\nSOWrite>%r%", "a+b+c"},
      {"StringReplace>aAa,a,x,r\nSOWrite>%r%", "xAx"},
      {"Let>t=a-b\nStringReplace>t,-,_\nSOWrite>%t%", "a_b"},
      {"Let>e=\nStringReplace>abc,e,x,r\nSOWrite>%r%", "abc"},
      {"StringReplace>\u00e9\U0001F600\u00e9,\U0001F600,-,r\nSOWrite>%r%", "\u00e9-\u00e9"},
  };
  runRows(rows);
}

// Every member, the base name and the _COUNT entry must exist in the global scope, each flagged as
// an array element.
TEST(StringCommands, SeparateCreatesArrayMembers) {
  ScriptHarness h;
  h.run("Separate>x;y,;,parts");
  const vars::Scope& g = h.interpreter.lastContext()->vars.global();
  for (const char* name : {"PARTS_1", "PARTS_2", "PARTS", "PARTS_COUNT"}) {
    SCOPED_TRACE(name);
    const size_t idx = g.find(U(name));
    ASSERT_NE(idx, vars::Scope::npos);
    EXPECT_TRUE(g[idx].isArrayElement);
  }
}

// Case mapping is per character. ß has no single capital and stays, ǆ becomes Ǆ, and the emoji
// passes through untouched. The one-parameter forms write back into the variable. Trim removes
// tabs as well as spaces.
TEST(StringCommands, CaseAndTrim) {
  const Row rows[] = {
      {"UpperCase>abc,r\nSOWrite>%r%", "ABC"},
      {"Let>t=stra\u00dfe \u01c6 \u00e9a\nUpperCase>t\nSOWrite>%t%", "STRA\u00dfE \u01c4 \u00c9A"},
      {"UpperCase>\u043f\u0440\u0438\u0432\u0435\u0442,r\nSOWrite>%r%", "\u041f\u0420\u0418\u0412\u0415\u0422"},
      {"UpperCase>a\U0001F600b,r\nSOWrite>%r%", "A\U0001F600B"},
      {"LowerCase>\u00c0\u00c9\u00ce \u03a3\u0391,r\nSOWrite>%r%", "\u00e0\u00e9\u00ee \u03c3\u03b1"},
      {"Let>t=MiXeD\nLowerCase>t\nSOWrite>%t%", "mixed"},
      {"Trim>  \tabc \t ,r\nSOWrite>[%r%]", "[abc]"},
      {"LTrim>  abc  ,r\nSOWrite>[%r%]", "[abc  ]"},
      {"RTrim>  abc  ,r\nSOWrite>[%r%]", "[  abc]"},
      {"Let>t=  x  \nTrim>t\nSOWrite>[%t%]", "[x]"},
  };
  runRows(rows);
}

// Decoding takes decimal, x-hex and $-hex references ("&#$43;" is C), and a code above U+FFFF
// yields a surrogate pair. It makes one pass, so "&amp;lt;" becomes "&lt;". A reference at the end
// needs no semicolon. References naming no character stay as written: non-digits, 1114112 just
// past U+10FFFF, the lone surrogate 55357, and an empty one.
TEST(StringCommands, HtmlEntities) {
  const Row rows[] = {
      {"HTMLEncode><a href=\"x\">&</a>,r\nSOWrite>%r%", "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
      {"HTMLEncode><a href=\"x\">&</a>,r\nHTMLDecode>r,s\nSOWrite>%s%", "<a href=\"x\">&</a>"},
      {"HTMLDecode>a & b,r\nSOWrite>%r%", "a & b"},
      {"HTMLDecode>&#65;&#x42;&#$43;&#128512;,r\nSOWrite>%r%", "ABC\U0001F600"},
      {"HTMLDecode>&amp;lt;,r\nSOWrite>%r%", "&lt;"},
      {"HTMLDecode>x&#65,r\nSOWrite>%r%", "xA"},
      // Numbers that name no character stay as written.
      {"HTMLDecode>&#abc; &#1114112; &#55357; &#;,r\nSOWrite>%r%", "&#abc; &#1114112; &#55357; &#;"},
  };
  runRows(rows);
}

// ansiE is built with toAnsi, so the row holds whatever code page the build uses. Any mode other
// than ENCODE decodes. A length that is not whole base64, or a foreign character, stores the error
// text in the result variable.
TEST(StringCommands, Base64) {
  const std::string ansiE = base64Encode(platform::toAnsi(u"\u00e9"));
  const std::string ansiScript = "Base64>\u00e9,ENCODE,r\nSOWrite>%r%";
  const Row rows[] = {
      {"Base64>abc,ENCODE,r\nSOWrite>%r%", "YWJj"},
      {"Base64>YWJj,DECODE,r\nSOWrite>%r%", "abc"},
      {"Base64>YWJj,anything,r\nSOWrite>%r%", "abc"},
      {"Base64>YWJjZ,DECODE,r\nSOWrite>%r%", "DECODE ERROR: SOURCE NOT BASE64"},
      {"Base64>YW*j,DECODE,r\nSOWrite>%r%", "DECODE ERROR: SOURCE NOT BASE64"},
      {"Let>t=abc\nBase64>t,encode\nSOWrite>%t%", "YWJj"},
      {ansiScript.c_str(), ansiE.c_str()},
      {"Base64>\u00e9\u00fc,ENCODE,r\nBase64>r,DECODE,s\nSOWrite>%s%", "\u00e9\u00fc"},
      // With BASE64_UNICODE the bytes are UTF-16 little-endian: 61 00 3D D8 00 DE.
      {"Let>BASE64_UNICODE=1\nBase64>a\U0001F600,ENCODE,r\nSOWrite>%r%", "YQA92ADe"},
      {"Let>BASE64_UNICODE=1\nBase64>YQA92ADe,DECODE,r\nSOWrite>%r%", "a\U0001F600"},
      {"Let>BASE64_UNICODE=1\nBase64>YQ#92ADe,DECODE,r\nSOWrite>%r%", "DECODE ERROR: SOURCE NOT BASE64"},
  };
  runRows(rows);
}

// Each channel keeps only its low 8 bits, and the value is r + g*256 + b*65536. For 256,-1,$10:
// 256 gives 0, -1 gives 255 and hex $10 gives 16, so 0 + 255*256 + 16*65536 = 1113856. ColorToRGB
// reverses this, and -1 splits into 255 for each channel.
TEST(StringCommands, Colours) {
  const Row rows[] = {
      {"RGB>255,0,0,c\nSOWrite>%c%", "255"},
      {"RGB>0,0,255,c\nSOWrite>%c%", "16711680"},
      {"RGB>256,-1,$10,c\nSOWrite>%c%", "1113856"},
      {"ColorToRGB>65535,r,g,b\nSOWrite>%r%,%g%,%b%", "255,255,0"},
      {"ColorToRGB>16711680,r,g,b\nSOWrite>%r%,%g%,%b%", "0,0,255"},
      {"ColorToRGB>-1,r,g,b\nSOWrite>%r%,%g%,%b%", "255,255,255"},
  };
  runRows(rows);
}

// Each row gives the table's single-unit upper and lower mapping. İ lowers to plain i, and ſ
// uppercases to S. The Ohm sign and U+A7AE only lower. A lone surrogate and a digit map to
// themselves.
TEST(UnicodeCase, SimpleMappingsOfTheTable) {
  struct {
    char16_t c, upper, lower;
  } const rows[] = {
      {u'a', u'A', u'a'},
      {u'\u00e9', u'\u00c9', u'\u00e9'},
      {u'\u00ff', u'\u0178', u'\u00ff'},
      {u'\u00df', u'\u00df', u'\u00df'},  // no single-letter capital: unchanged
      {u'\u01c5', u'\u01c4', u'\u01c6'},  // title-case digraph
      {u'\u0130', u'\u0130', u'i'},
      {u'\u017f', u'S', u'\u017f'},
      {u'\u1e9e', u'\u1e9e', u'\u00df'},
      {u'\u03c2', u'\u03a3', u'\u03c2'},
      {u'\u2126', u'\u2126', u'\u03c9'},
      {u'\ua7ae', u'\ua7ae', u'\u026a'},
      {u'\uff41', u'\uff21', u'\uff41'},
      {char16_t(0xD83D), char16_t(0xD83D), char16_t(0xD83D)},
      {u'5', u'5', u'5'},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(int(r.c));
    EXPECT_EQ(unicode_case::simpleUpper(r.c), r.upper);
    EXPECT_EQ(unicode_case::simpleLower(r.c), r.lower);
  }
}

#ifdef _WIN32
// The system's mapping (the product as tested, under Wine) and the native build's table agree on every
// code unit of the plane. A Windows release with case tables of its own may differ in a few letters;
// the list names them.
TEST(UnicodeCase, SystemMappingAgreesWithTheTable) {
  // The loop skips the surrogate range and compares the first unit of the system's mapping of each
  // character with the table. At most 40 differing codes are listed, to keep the failure message
  // short.
  std::vector<std::string> differences;
  for (uint32_t c = 1; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const ustr one(1, char16_t(c));
    const ustr up = toUpperUnicode(one), low = toLowerUnicode(one);
    if (up[0] != unicode_case::simpleUpper(char16_t(c)) || low[0] != unicode_case::simpleLower(char16_t(c)))
      differences.push_back(std::to_string(c));
  }
  std::string list;
  for (size_t i = 0; i < differences.size() && i < 40; ++i) list += differences[i] + " ";
  EXPECT_EQ(differences.size(), 0u) << list;
}
#endif

}  // namespace
}  // namespace cx::test
