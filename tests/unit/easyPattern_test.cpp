// Translation of easy patterns into regular-expression text, one table per group of keywords.
#include "vars/easyPattern.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "vars/easyPatternTables.h"

namespace cx::vars {
namespace {

// One easy pattern and the regular-expression text it must translate to, compared as UTF-8.
struct Case {
  const char* easy;
  const char* regex;
};

// Each case is translated and checked for success and exact text. Failures are EXPECTs, so every
// case runs, and the trace names the failing pattern.
void expectTranslations(std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.easy);
    const EasyPatternResult result = translateEasyPattern(U(c.easy));
    EXPECT_TRUE(result.ok()) << toUtf8(result.error);
    EXPECT_EQ(toUtf8(result.pattern), c.regex);
  }
}

TEST(EasyPattern, TextOutsideBracketsMatchesItself) {
  // Text outside brackets becomes a non-capturing group with every pattern metacharacter escaped,
  // and an empty pattern or "[]" gives empty text. Inside brackets, "#" and ";" start comments
  // that run to the line end, and a comma between items is skipped.
  const Case cases[] = {
      {"", ""},
      {"[]", ""},
      {"a.b", R"((?:a\.b))"},
      {"ID: [digits]", R"((?:ID: )(?:[[:digit:]]))"},
      {"Order [3 digits] of [1 or more letters]", R"((?:Order )(?:[[:digit:]]{3})(?: of )(?:[[:alpha:]]+))"},
      {"$()*+.?{|}^\\ x]", R"((?:\$\(\)\*\+\.\?\{\|\}\^\\ x\]))"},
      {"[digit # why\r\n, letter ; more\n]", R"((?:[[:digit:]][[:alpha:]]))"},
  };
  expectTranslations(cases);
}

TEST(EasyPattern, Classes) {
  // Keywords match in any letter case. A class holding one character prints bare, without
  // brackets. Plain classes joined by "or" merge into one bracket. When one side absorbs the
  // other, as char does digit, only it is left. When sides cannot merge, such as a multi-character
  // string or a plain class beside a negated one, an alternation is built instead.
  const Case cases[] = {
      {"[digits]", R"((?:[[:digit:]]))"},
      {"[DIGITS]", R"((?:[[:digit:]]))"},
      {"[UpperCaseLetter]", R"((?:[[:upper:]]))"},
      {"[char]", "(?:.)"},
      {"[space]", "(?: )"},
      {"[tab]", R"((?:\t))"},
      {"[period]", R"((?:\.))"},
      {"[gremlin]", R"((?:[\x00-\x1F]))"},
      {"[nonbreakingspace]", R"((?:[\xA0]))"},
      // Quoted single characters and angle brackets are escaped for a class, then printed.
      {"['.']", R"((?:\.))"},
      {"['-']", R"((?:\-))"},
      {"[<$>]", R"((?:\$))"},
      {"[<^>]", R"((?:\^))"},
      {"[<a-z]>]", R"((?:[a\-z\]]))"},
      {"[< ### >]", "(?:[ ### ])"},
      // Merging through "or".
      {"[digit or letter]", R"((?:[[:digit:][:alpha:]]))"},
      {"[digit or letter or space]", R"((?:[[:digit:][:alpha:] ]))"},
      {"['^' or 'a' or <]->]", R"((?:[\^a\]\-]))"},
      {"[char or digit]", "(?:.)"},
      {"[digit or 'xy']", R"((?:(?:[[:digit:]])|(?:xy)))"},
      {"[digit or wordchar]", R"((?:(?:[[:digit:]])|(?:[^ \t\n\x0b\f\r])))"},
      // Two negated classes: everything outside what both exclude.
      {"[wordchar or linechar]", R"((?:[^\n\x0b\f\r]))"},
      {"[columnchar or linechar]", R"((?:[^\n\f\r]))"},
      {"[linechar or paragraphchar or wordchar]", R"((?:[^\f\r]))"},
      {"[not paragraphchar or paragraphchar]", R"((?:[\f\r]))"},
      // Negation.
      {"[not digit]", R"((?:[^[:digit:]]))"},
      {"[non digit]", R"((?:[^[:digit:]]))"},
      {"[AnyExcept digit]", R"((?:[^[:digit:]]))"},
      {"[not wordchar]", R"((?:[ \t\n\x0b\f\r]))"},
      {"[not 'a' or 'b']", R"((?:[^ab]))"},
      {"[not ']']", R"((?:[^\]]))"},
  };
  expectTranslations(cases);
}

TEST(EasyPattern, Quantifiers) {
  // A number may be hexadecimal with "$": $10 gives {16}. Leading zeros stay in the braces, while
  // "00 or more" is still read as zero and becomes "*". An upper bound too large for any integer
  // is copied through as its digits. "many" means two or more.
  const Case cases[] = {
      {"[3 digits]", R"((?:[[:digit:]]{3}))"},
      {"[3digits]", R"((?:[[:digit:]]{3}))"},
      {"[007 digits]", R"((?:[[:digit:]]{007}))"},
      {"[$10 digits]", R"((?:[[:digit:]]{16}))"},
      {"[0 or more chars]", "(?:.*)"},
      {"[00 or more chars]", "(?:.*)"},
      {"[1 or more letters]", R"((?:[[:alpha:]]+))"},
      {"[5 or more digits]", R"((?:[[:digit:]]{5,}))"},
      {"[1+ digits]", R"((?:[[:digit:]]+))"},
      {"[2+ digits]", R"((?:[[:digit:]]{2,}))"},
      {"[2 to 4 'ab']", "(?:(?:ab){2,4})"},
      {"[2 - 4 digits]", R"((?:[[:digit:]]{2,4}))"},
      {"[2 .. 4 digits]", R"((?:[[:digit:]]{2,4}))"},
      {"[2..2 digits]", R"((?:[[:digit:]]{2,2}))"},
      {"[9 to 10 digits]", R"((?:[[:digit:]]{9,10}))"},
      {"[10 to 99999999999999999999 digits]", R"((?:[[:digit:]]{10,99999999999999999999}))"},
      {"[optional digit]", R"((?:[[:digit:]]?))"},
      {"[zeroorone digit]", R"((?:[[:digit:]]?))"},
      {"[zeroormore digit]", R"((?:[[:digit:]]*))"},
      {"[oneormore digit]", R"((?:[[:digit:]]+))"},
      {"[twoormore digit]", R"((?:[[:digit:]]{2,}))"},
      {"[many digit]", R"((?:[[:digit:]]{2,}))"},
      // Anything but a single class is grouped before it is counted.
      {"[optional 'ab']", "(?:(?:ab)?)"},
      {"[3 not digit]", R"((?:(?:[^[:digit:]]){3}))"},
      {"[3 word]", R"((?:(?:[^ \t\n\x0b\f\r]+){3}))"},
      {"[2 (digit letter)]", R"((?:(?:(?:(?:[[:digit:]][[:alpha:]]))){2}))"},
      {"[2 3 digits]", R"((?:(?:[[:digit:]]{3}){2}))"},
      // "shortest" makes the count lazy; "longest" is what a count does anyway.
      {"[shortest 1 or more chars]", "(?:(?:.+?))"},
      {"[shortest 2 to 3 'ab']", "(?:(?:(?:ab){2,3}?))"},
      {"[longest 1 or more chars]", "(?:.+)"},
      {"[shortest digit]", R"((?:[[:digit:]]))"},
      {"[longest digit]", R"((?:[[:digit:]]))"},
      {"[shortest shortest 2 digits]", R"((?:(?:[[:digit:]]{2}?)))"},
  };
  expectTranslations(cases);
}

TEST(EasyPattern, AnchorsAndLookArounds) {
  // mustBeginWith and MustStartWith become a look-behind and mustEndWith a look-ahead. The Not
  // forms use the negative look-arounds. Their argument is translated like any bracket content, so
  // "or" still builds an alternation inside.
  const Case cases[] = {
      {"[textstart 'a' textend]", R"((?:\Aa\Z))"},
      {"[linestart digit lineend]", R"((?:^[[:digit:]]$))"},
      {"[wordboundary notwordboundary]", R"((?:\b\B))"},
      {"[mustBeginWith('ab') digit]", R"((?:(?<=(?:ab))[[:digit:]]))"},
      {"[MustStartWith(digit)]", R"((?:(?<=(?:[[:digit:]]))))"},
      {"[mustNotBeginWith(digit)]", R"((?:(?<!(?:[[:digit:]]))))"},
      {"[mustNotStartWith(digit)]", R"((?:(?<!(?:[[:digit:]]))))"},
      {"[mustEndWith(digit or 'ab')]", R"((?:(?=(?:(?:[[:digit:]])|(?:ab)))))"},
      {"[mustNotEndWith(digit)]", R"((?:(?!(?:[[:digit:]]))))"},
  };
  expectTranslations(cases);
}

TEST(EasyPattern, GroupsCapturesAndBackReferences) {
  // Only a number written directly after ")" turns the group into a capture. groupN becomes \g{N}
  // with leading zeros dropped: Group012 gives \g{12}. "as 'name'" gives a named group. 'a' or 'b'
  // inside capture merges into [ab].
  const Case cases[] = {
      {"[(letters)]", R"((?:(?:(?:[[:alpha:]]))))"},
      {"[()]", "(?:(?:))"},
      {"[(letters)1 group1]", R"((?:((?:[[:alpha:]]))\g{1}))"},
      {"[('a' or 'bc')12 Group012]", R"((?:((?:(?:a)|(?:bc)))\g{12}))"},
      // Only a digit right after ")" makes a group capture.
      {"[(letters) 1 digit]", R"((?:(?:(?:[[:alpha:]]))[[:digit:]]{1}))"},
      {"[capture(digits)]", R"((?:((?:[[:digit:]]))))"},
      {"[capture(digits) as 'num']", R"((?:(?P<num>(?:[[:digit:]]))))"},
      {"[capture(digits) AS \"n\"]", R"((?:(?P<n>(?:[[:digit:]]))))"},
      {"[capture('a' or 'b') as '_x1']", R"((?:(?P<_x1>(?:[ab]))))"},
      {"[capture(capture(digit))]", R"((?:((?:((?:[[:digit:]]))))))"},
  };
  expectTranslations(cases);
}

TEST(EasyPattern, SpecialWordsAndReadyExpressions) {
  // "as" outside a capture adds nothing. "or" at either end leaves an empty alternative. Inside a
  // sequence, "or" merges its neighbours first: digit or letter becomes one class followed by x,
  // and a second "or" starts the next alternative. Stray +, - and .. produce no text.
  const Case cases[] = {
      {"[digit as letter]", R"((?:[[:digit:]][[:alpha:]]))"},
      {"[or digit]", R"((?:|(?:[[:digit:]])))"},
      {"[digit or]", R"((?:(?:[[:digit:]])|))"},
      {"[digit or letter 'x' or 2 digits]", R"((?:(?:[[:digit:][:alpha:]]x)|(?:[[:digit:]]{2})))"},
      {"[+ - ..]", ""},
      {"[crlf]", R"((?:\r\n))"},
      {"[newline]", R"((?:(?:\r\n|\r|\n)))"},
      {"[word]", R"((?:[^ \t\n\x0b\f\r]+))"},
      {"[Pipefield]", R"((?:(?>(?>"(?>""|\\"|[^"])*")|(?>'(?>''|\\'|[^'])*')|(?>[^"'\|\r\n]*))))"},
  };
  expectTranslations(cases);
}

TEST(EasyPattern, AsciiAndEbcdic) {
  // ascii takes decimal or $-hex codes. One code becomes a one-character class, so not, or and
  // counts apply to it. Several codes become escaped literal text, and items inside that are not
  // numbers are skipped. ebcdic maps each character of its quoted strings through the code table
  // after resolving escape sequences. Empty brackets give no text.
  const Case cases[] = {
      {"[ascii(65)]", R"((?:[\x41]))"},
      {"[ASC (321)]", R"((?:[\x41]))"},
      {"[ascii($0a)]", R"((?:[\x0a]))"},
      {"[ascii(65 66)]", "(?:AB)"},
      {"[ascii(65, digit, 'x', 66)]", "(?:AB)"},
      {"[ascii(36 40)]", R"((?:\$\())"},
      {"[ascii()]", ""},
      {"[not ascii(65)]", R"((?:[^\x41]))"},
      {"[ascii(65) or digit]", R"((?:[\x41[:digit:]]))"},
      {"[3 ascii(65)]", R"((?:[\x41]{3}))"},
      {"[ebcdic('A')]", "(?:\u00C1)"},
      {"[ebcdic('AB' '1')]", "(?:\u00C1\u00C2\u00F1)"},
      {"[ebcdic('\\x41\\n')]", "(?:\u00C1%)"},
      {"[ebcdic('\\cA\\q\\\\')]", "(?:\x01\u00E0\u0098\u00E0)"},
      {"[ebcdic()]", ""},
      // Codes that are special in a pattern are escaped like any one-character class.
      {"[ebcdic(';')]", R"((?:\^))"},
      {"[not ebcdic(';')]", R"((?:[^\^]))"},
      {"[ebcdic('$') or digit]", R"((?:[\[[:digit:]]))"},
  };
  expectTranslations(cases);
}

// All 256 inputs mark their output slot. If every slot ends up marked, no two inputs share an
// output, so the table is one-to-one.
TEST(EasyPattern, EbcdicTableIsAPermutation) {
  bool seen[256] = {};
  for (int code = 0; code < 256; ++code) seen[easy::ebcdicCode(uint8_t(code))] = true;
  for (int code = 0; code < 256; ++code) EXPECT_TRUE(seen[code]) << "no character maps to " << code;
  EXPECT_EQ(easy::ebcdicCode('0'), 0xF0);
  EXPECT_EQ(easy::ebcdicCode('a'), 0x81);
  EXPECT_EQ(easy::ebcdicCode(0xFF), 0xFF);
}

TEST(EasyPattern, EveryKeywordTranslates) {
  // The table is expected to hold 153 keywords.
  EXPECT_EQ(easy::keywordTable().size(), 153u);
  for (const easy::KeywordRow& row : easy::keywordTable()) {
    const ustr word(row.keyword);
    SCOPED_TRACE(toUtf8(word));
    // The lookup is by the upper-case ASCII spelling. It must return this very row, so a repeated
    // keyword would resolve to the earlier row and fail here.
    EXPECT_EQ(easy::findKeyword(upperAscii(word)), &row);
    if (row.regExpr.empty() || row.regExpr == u"|") continue;  // special words, tested above
    EXPECT_TRUE(translateEasyPattern(u"[" + word + u"]").ok());
  }
}

struct ErrorCase {
  const char* easy;
  const char* message;
};

TEST(EasyPattern, Errors) {
  // Most messages read "Line: N <text>, found <token>". The hex-escape, group-name and integer
  // messages carry no line prefix.
  const ErrorCase cases[] = {
      {"[digits", "Line: 1 Expecting ], found "},
      {"[digit)]", "Line: 1 Expecting ], found )"},
      {"[(digit]", "Line: 1 Unmatched () - you need a ), found ]"},
      {"[foo]", "Line: 1 foo is not a valid keyword, found foo"},
      {"[word # trailing comment",
       "Line: 1 Unexpected end of string - check for enclosed <> () or string quotes, found # trailing "
       "comment"},
      {"['abc]", "Line: 1 Unexpected end of string - check for enclosed <> () or string quotes, found 'abc]"},
      {"[<abc]", "Line: 1 Unexpected end of string - check for enclosed <> () or string quotes, found <abc]"},
      {"[12", "Line: 1 Unexpected end of string - check for enclosed <> () or string quotes, found 12"},
      {"[digit . digit]", "Line: 1 Expecting .. range, found ."},
      {"[<>]", "Line: 1 Empty character class <>, found <>"},
      {"[4 to 2 digits]", "Line: 1 {n,m} m must be greater than or equal to n, found 2"},
      {"[10 to 9 digits]", "Line: 1 {n,m} m must be greater than or equal to n, found 9"},
      {"[2 to digit]", "Line: 1 Expecting 2 to <digits>, found [:digit:]"},
      {"[2 or digits]", "Line: 1 Expecting <digits> or more ... , found [:digit:]"},
      {"[more digits]", "Line: 1 Invalid quantifier more, found more"},
      {"[To digits]", "Line: 1 Invalid quantifier To, found To"},
      {"[3]", "Line: 1 Expecting an item after 3, found ]"},
      {"[(optional)]", "Line: 1 Expecting an item after optional, found )"},
      {"[2 or more or digit]", "Line: 1 Expecting an item after 2 or more, found or"},
      {"[not 'ab']", "Line: 1 Expecting a character class after 'not', found ab"},
      {"[not char]", "Line: 1 'not char' does not make sense, found \\ ### "},
      {"[capture digit]", "Line: 1 capture must be followed by ( ... ), found [:digit:]"},
      {"[mustEndWith 'ab']", "Line: 1 mustEndWith must be followed by ( ... ), found ab"},
      {"[capture(digit) as digit]", "Line: 1 expecting capture() as 'varname', found [:digit:]"},
      {"[capture(digit) as 'a>b']", "Line: 1 expecting capture() as 'varname', found a>b"},
      {"[capture(digit) as '1x']", "Line: 1 expecting capture() as 'varname', found 1x"},
      {"[ascii 65]", "Line: 1 ascii must be followed by ( ... ), found 65"},
      {"[asc(65]", "Line: 1 asc must be followed by ( ... ), found "},
      {"[ebcdic 'a']", "Line: 1 ebcdic must be followed by ( ... ), found a"},
      {"[ebcdic('a' digit)]", "Line: 1 ebcdic must be followed by ( string value ), found [:digit:]"},
      {"[ebcdic('a'", "Line: 1 ebcdic must be followed by ( string value ), found "},
      {"[ebcdic('\u20AC')]", "Line: 1 Character '\u20AC' has no EBCDIC code, found \u20AC"},
      {"[ebcdic('\\x4G')]", "\\xHH Invalid hex digit 'G'"},
      {"[ebcdic('a\\x4')]", "\\xHH Invalid hex digit ''"},
      {"[group]", "Invalid group name [group]"},
      {"[groupX]", "Invalid group name [groupX]"},
      {"[group1a]", "Invalid group name [group1a]"},
      {"[group00]", "Invalid group name [group00]"},
      {"[$ digits]", "'$' is not a valid integer value"},
      {"[$8000000000000000 digits]", "'$8000000000000000' is not a valid integer value"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.easy);
    const EasyPatternResult result = translateEasyPattern(U(c.easy));
    // Every failure must leave the pattern empty and set a positive errorPos.
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(toUtf8(result.error), c.message);
    EXPECT_EQ(result.pattern, u"");
    EXPECT_GT(result.errorPos, 0u);
  }
}

TEST(EasyPattern, ErrorsNameTheLineAndPosition) {
  // errorPos counts characters from 1 over the whole text, line breaks included. In the second
  // case, x, \n, y, blank, "[digit", \n and two blanks take 13 characters, so "foo" starts at 14.
  struct {
    const char* easy;
    const char* message;
    size_t position;
  } const cases[] = {
      {"[foo]", "Line: 1 foo is not a valid keyword, found foo", 2},
      {"x\ny [digit\n  foo]", "Line: 3 foo is not a valid keyword, found foo", 14},
      {"[digit\n(letter\n]", "Line: 3 Unmatched () - you need a ), found ]", 16},
      {"[\n\ndigits", "Line: 3 Expecting ], found ", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.easy);
    const EasyPatternResult result = translateEasyPattern(U(c.easy));
    EXPECT_EQ(toUtf8(result.error), c.message);
    EXPECT_EQ(result.errorPos, c.position);
  }
}

TEST(EasyPattern, DeepNestingFailsInsteadOfExhaustingTheStack) {
  // Each opener repeated 100000 times must end in the depth error rather than one recursion per
  // level. rfind at 0 checks only that the message starts with the prefix.
  for (const char* opening : {"(", "ascii(", "1 ", "capture("}) {
    SCOPED_TRACE(opening);
    std::string easy = "[";
    for (int i = 0; i < 100000; ++i) easy += opening;
    const EasyPatternResult result = translateEasyPattern(U(easy));
    EXPECT_EQ(toUtf8(result.error).rfind("Line: 1 Pattern nested too deeply, found ", 0), 0u)
        << toUtf8(result.error);
  }
  // Fifty levels of parentheses still translate, so the depth limit lies somewhere between 50 and
  // 100000.
  std::string moderate = "[";
  for (int i = 0; i < 50; ++i) moderate += "(";
  moderate += "digit";
  for (int i = 0; i < 50; ++i) moderate += ")";
  EXPECT_TRUE(translateEasyPattern(U(moderate + "]")).ok());
}

}  // namespace
}  // namespace cx::vars
