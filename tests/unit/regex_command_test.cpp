// RegEx through script text: matches, counts, easy patterns, replacement groups and malformed patterns.
#include <gtest/gtest.h>

#include <chrono>
#include <span>

#include "script_harness.h"

namespace cx::test {
namespace {

using Row = ScriptRow;

void runRows(std::span<const Row> rows) { runScriptRows(rows); }

TEST(RegexCommand, FindsAllMatches) {
  const Row rows[] = {
      // Case-insensitive unless the pattern says otherwise.
      {"RegEx>A,abcA,0,m,n,0\nSOWrite>%n%:%m_1%%m_2%:%m%", "2:aA:<array>"},
      {"RegEx>(?-i)A,abcA,0,m,n,0\nSOWrite>%n%:%m_1%", "1:A"},
      {"RegEx>[0-9]+,a1 22 333,0,m,n,0\nSOWrite>%n%:%m_1%|%m_2%|%m_3%", "3:1|22|333"},
      {"RegEx>z,abc,0,m,n,0\nSOWrite>%n%:%m%:%m_1%", "0:<array>:%m_1%"},
      // "." crosses line breaks.
      {"Let>t=a%CRLF%b\nRegEx>a.+b,t,0,m,n,0\nSOWrite>%n%", "1"},
      // Empty matches advance one character each time, as other engines count them.
      {"RegEx>x*,abc,0,m,n,0\nSOWrite>%n%", "4"},
      {"RegEx>x*,axxb,0,m,n,0\nSOWrite>%n%:%m_2%", "4:xx"},
      // UTF-16 text: a surrogate pair is one character; case folds beyond ASCII; classes know letters.
      {"RegEx>.,a\U0001F600\u00e9,0,m,n,0\nSOWrite>%n%:%m_2%", "3:\U0001F600"},
      {"RegEx>\u00c9,\u00e9\u00c9,0,m,n,0\nSOWrite>%n%", "2"},
      {"RegEx>[[:alpha:]]+,caf\u00e9 au lait,0,m,n,0\nSOWrite>%n%:%m_1%", "3:caf\u00e9"},
      // A lone surrogate (half of a pair cut by MidStr) is passed over, not refused.
      {"MidStr>a\U0001F600,1,2,t\nRegEx>.,t,0,m,n,0\nSOWrite>%n%:%m_1%", "1:a"},
  };
  runRows(rows);
}

TEST(RegexCommand, CaseSensitiveClassesKeepGroupNumbers) {
  const Row rows[] = {
      {"RegEx>[[:upper:]],aBcD,0,m,n,0\nSOWrite>%n%:%m_1%%m_2%", "2:BD"},
      {"RegEx>[[:lower:]]+,aBcD,0,m,n,0\nSOWrite>%n%:%m_1%", "2:a"},
      // The class's case-sensitive wrapper must not capture: $1 is still the script's first group.
      {"RegEx>[[:upper:]](x),Ax bx Cx,0,m,n,1,<$1>,r\nSOWrite>%n%:%r%", "2:<x> bx <x>"},
  };
  runRows(rows);
}

TEST(RegexCommand, Replacement) {
  const Row rows[] = {
      {"RegEx>(\\w+)@(\\w+),joe@home ann@work,0,m,n,1,$2/$1,r\nSOWrite>%r%", "home/joe work/ann"},
      {"RegEx>(?<user>\\w+)@,joe@home,0,m,n,1,${user} at ,r\nSOWrite>%r%", "joe at home"},
      {"RegEx>a(b)?,ab a,0,m,n,1,[$1],r\nSOWrite>%r%", "[b] []"},
      {"RegEx>x*,abc,0,m,n,1,-,r\nSOWrite>%r%", "-a-b-c-"},
      {"RegEx>\\d,a1b2,0,m,n,1,$$,r\nSOWrite>%r%", "a$b$"},
      {"RegEx>\U0001F600,a\U0001F600b,0,m,n,1,\u00e9,r\nSOWrite>%r%", "a\u00e9b"},
      // Without the replace flag the result variable is left alone.
      {"Let>r=old\nRegEx>b,abc,0,m,n,0,x,r\nSOWrite>%r%", "old"},
      // A group the pattern does not have is reported; the matches are still stored.
      {"RegEx>(a),abc,0,m,n,1,$2,r\nSOWrite>%n%:%r%", "1:%r%", "replacement error"},
  };
  runRows(rows);
}

TEST(RegexCommand, EasyPatterns) {
  const Row rows[] = {
      {"RegEx>[3 digits],ab 123 4567,1,m,n,0\nSOWrite>%n%:%m_1%,%m_2%", "2:123,456"},
      {"RegEx>Order [1 or more digits],order 12 ORDER 7,1,m,n,0\nSOWrite>%n%:%m_2%", "2:ORDER 7"},
      // The easy keyword's [[:upper:]] is made case-sensitive like a written one.
      {"RegEx>[2 uppercase],abCD,1,m,n,0\nSOWrite>%n%:%m_1%", "1:CD"},
      // A conversion failure is reported, and the pattern as written is used as a regular expression.
      {"RegEx>[foo],xfo,1,m,n,0\nSOWrite>%n%", "2", "foo is not a valid keyword"},
  };
  runRows(rows);
}

TEST(RegexCommand, MalformedPatternsAreReported) {
  const Row rows[] = {
      {"Let>n=9\nRegEx>(abc,abc,0,m,n,0\nSOWrite>%n%:%m%", "0:<array>", "Regular expression error at position"},
      {"RegEx>[z-a],abc,0,m,n,1,x,r\nSOWrite>%n%:%r%", "0:%r%", "Regular expression error"},
      {"RegEx>(?<=a+)b,ab,0,m,n,0\nSOWrite>%n%", "0", "Regular expression error"},
  };
  runRows(rows);
}

TEST(RegexCommand, RunawayBacktrackingIsReportedNotHung) {
  ScriptHarness h;
  const auto start = std::chrono::steady_clock::now();
  h.run(
      "Let>t=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab\n"
      "RegEx>(a|aa)+$,t,0,m,n,0\nSOWrite>%n%");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(h.fp.console.out, u"0");
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_NE(h.messages()[0].find(u"Regular expression error"), ustr::npos);
}

}  // namespace
}  // namespace cx::test
