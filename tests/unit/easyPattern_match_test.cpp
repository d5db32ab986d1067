// Easy patterns compiled and run by the real engine (16-bit code units), to show the translations
// mean what the keywords say.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <gtest/gtest.h>
#include <pcre2.h>

#include <optional>
#include <string>
#include <vector>

#include "vars/easyPattern.h"
#include "vars/easyPatternTables.h"

namespace cx::vars {
namespace {

// Compiles a pattern; the message is empty on success.
std::string compileError(const ustr& pattern, uint32_t options) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &code,
                                 &offset, nullptr);
  if (re != nullptr) {
    pcre2_code_free(re);
    return {};
  }
  PCRE2_UCHAR buffer[256];
  pcre2_get_error_message(code, buffer, 256);
  return toUtf8(ustr(reinterpret_cast<const char16_t*>(buffer))) + " at " + std::to_string(offset);
}

// The first match of the translated easy pattern in subject, or nothing. With a group name, the text
// of that named group instead of the whole match.
std::optional<ustr> firstMatch(const char* easy, const ustr& subject, const char* groupName = nullptr) {
  const EasyPatternResult translated = translateEasyPattern(U(easy));
  EXPECT_TRUE(translated.ok()) << toUtf8(translated.error);
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.pattern.data()),
                                 translated.pattern.size(), 0, &code, &offset, nullptr);
  EXPECT_NE(re, nullptr) << toUtf8(translated.pattern);
  if (re == nullptr) return std::nullopt;
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(re, nullptr);
  const int rc =
      pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data, nullptr);
  std::optional<ustr> result;
  if (rc > 0) {
    int group = 0;
    if (groupName != nullptr) {
      const ustr name = U(groupName);
      group = pcre2_substring_number_from_name(re, reinterpret_cast<PCRE2_SPTR>(name.c_str()));
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    result = subject.substr(ovector[2 * group], ovector[2 * group + 1] - ovector[2 * group]);
  }
  pcre2_match_data_free(data);
  pcre2_code_free(re);
  return result;
}

TEST(EasyPatternMatch, EveryKeywordCompiles) {
  for (const easy::KeywordRow& row : easy::keywordTable()) {
    if (row.regExpr.empty() || row.regExpr == u"|") continue;  // special words
    const ustr word(row.keyword);
    SCOPED_TRACE(toUtf8(word));
    // Alone, negated (classes), and merged into a larger class, in both engine modes.
    std::vector<ustr> easies = {u"[" + word + u"]", u"[2 to 3 " + word + u"]"};
    if (row.isClass && row.regExpr != easy::kAnyCharClass) easies.push_back(u"[not " + word + u"]");
    if (row.isClass && row.regExpr[0] != u'^') easies.push_back(u"[digit or " + word + u" or <-]>]");
    for (const ustr& easy : easies) {
      const EasyPatternResult translated = translateEasyPattern(easy);
      ASSERT_TRUE(translated.ok()) << toUtf8(easy) << ": " << toUtf8(translated.error);
      EXPECT_EQ(compileError(translated.pattern, 0), "") << toUtf8(translated.pattern);
      EXPECT_EQ(compileError(translated.pattern, PCRE2_UTF), "") << toUtf8(translated.pattern);
    }
  }
}

TEST(EasyPatternMatch, TranslationsMatchWhatTheyDescribe) {
  struct {
    const char* easy;
    const char* subject;
    const char* match;  // nullptr: no match
  } const cases[] = {
      {"Order [3 digits] of [1 or more letters]", "Order 123 of abc.", "Order 123 of abc"},
      {"Order [3 digits] of [1 or more letters]", "Order 12 of abc", nullptr},
      {"a.b (c)", "axb (c) a.b (c)", "a.b (c)"},
      {"[digit or letter or '_']", "-- _x", "_"},
      {"[not wordchar]", "ab\tc", "\t"},
      {"[wordchar or linechar]", "\n x", " "},
      {"[columnchar or linechar]", "\n\t", "\t"},
      {"[(letters)1 group1]", "abccd", "cc"},
      // A digit after a back-reference stays a digit, not part of a larger group number.
      {"[(letters)1 group1 '0']", "a\b0 bb0", "bb0"},
      {"[shortest 1 or more chars]x", "abxcdx", "abx"},
      {"[longest 1 or more chars]x", "abxcdx", "abxcdx"},
      {"[mustBeginWith('$') 1 or more digits]", "12 $345", "345"},
      {"[2 letters mustNotEndWith(digit)]", "ab1 cd", "cd"},
      {"[nonbreakingspace]", "\u00CA\u00A0", "\u00A0"},
      {"[whitespace]", "x\u00A0", "\u00A0"},
      {"[ebcdic('AB')]", "AB \u00C1\u00C2", "\u00C1\u00C2"},
      {"[not ebcdic(';')]", "^x", "x"},
      {"[ascii(65 66)]", "xAB", "AB"},
      {"[ipaddress]", "at 10.0.0.255.", "10.0.0.255"},
      {"[CSVfield]", "\"a,b\",c", "\"a,b\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.easy);
    const std::optional<ustr> match = firstMatch(c.easy, U(c.subject));
    if (c.match == nullptr) {
      EXPECT_FALSE(match.has_value()) << toUtf8(*match);
    } else {
      ASSERT_TRUE(match.has_value());
      EXPECT_EQ(toUtf8(*match), c.match);
    }
  }
}

TEST(EasyPatternMatch, NamedCapture) {
  EXPECT_EQ(firstMatch("Total: [capture(1 or more digits) as 'amount']", u"Total: 42 EUR", "amount"), u"42");
}

}  // namespace
}  // namespace cx::vars
