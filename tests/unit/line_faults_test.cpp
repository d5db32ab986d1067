// Faults raised while a line is read (an expression that cannot be computed, nesting or references
// without end) are reported as the line's error, whatever kind of line raised them; the run goes on.
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/script_harness.h"

namespace cx::test {
namespace {

// Every kind of line the interpreter handles itself, with a braced expression that cannot be computed.
TEST(LineFaults, AFailingExpressionInAnyLineIsReportedAndTheRunGoesOn) {
  const char* lines[] = {
      "If>{%x% MOD 2 = 0}",    "If>x={1 DIV 0}",         "Goto>{1 DIV 0}",         "Gosub>{LN(0)}",
      "Exit>{\"a\" - 1}",      "Include>{1 DIV 0}",      "IncludeFromVar>{LN(0)}", "IfFileExists>{1 DIV 0}",
      "IfDirExists>{1 DIV 0}", "IfWindowOpen>{1 DIV 0}", "LabelToVar>{1 DIV 0},v", "SRT>{1 DIV 0}",
      "Let>y={1 DIV 0}",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    ScriptHarness h;
    const std::string script =
        std::string("Let>IGNOREERRORS=1\nLet>x=abc\n") + line + "\nEndIf\nSOWrite>after|%LAST_ERROR%";
    const ustr out = h.run(script);
    ASSERT_EQ(out.substr(0, 6), u"after|");
    EXPECT_GT(out.size(), 6u);
    EXPECT_EQ(out.find(u"%LAST_ERROR%"), ustr::npos) << toUtf8(out);
  }
}

TEST(LineFaults, TheFaultIsTheLinesErrorWithItsNumber) {
  ScriptHarness h;
  h.run("Let>x=0\nIf>{1 DIV %x% = 1}\nEndIf\nSOWrite>after");
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_NE(h.messages()[0].find(u"Line: 2 - "), ustr::npos) << toUtf8(h.messages()[0]);
  EXPECT_EQ(h.fp.console.out, u"after");
}

TEST(LineFaults, DeeplyNestedBracesEndWithAnErrorNotTheStack) {
  for (int depth : {70, 20000}) {
    SCOPED_TRACE(depth);
    ScriptHarness h;
    const std::string script = "Let>IGNOREERRORS=1\nLet>x=" + std::string(depth, '{') + "1" + std::string(depth, '}') +
                               "\nSOWrite>%LAST_ERROR%";
    EXPECT_EQ(h.run(script), u"Expression nested too deeply");
  }
  ScriptHarness shallow;
  EXPECT_EQ(shallow.run("Let>x={{{{1}}}}\nSOWrite>%x%"), u"1");
}

TEST(LineFaults, ReferencesThatMultiplyEachOtherEndWithAnError) {
  ScriptHarness h;
  const char* script =
      "Let>IGNOREERRORS=1\n"
      "LabelToVar>A1,a,0,1\n"
      "LabelToVar>B1,b,0,1\n"
      "SOWrite>%a%\n"
      "SOWrite>|%LAST_ERROR%|\n"
      "Let>c=%b%\n"
      "Exit\n"
      "/*\nA1:\n%b%%b%\n*/\n/*\nB1:\n%a%%a%\n*/";
  const ustr out = h.run(script);
  EXPECT_NE(out.find(u"|Variable references expand without end"), ustr::npos) << toUtf8(out.substr(0, 200));
  EXPECT_LT(out.size(), 1000u);
}

// A group of braces standing alone between commas keeps its commas for the handler; the search for
// groups stays linear on texts full of braces.
TEST(LineFaults, BraceGroupsOnLongLinesAreFoundInLinearTime) {
  ScriptHarness h;
  std::string manyOpen = "SOWrite>x";
  for (int i = 0; i < 200000; ++i) manyOpen += ",{";
  h.run(manyOpen);
  EXPECT_EQ(h.fp.console.out.size(), 1u + 2u * 200000u);

  ScriptHarness groups;
  std::string line = "Let>DISABLE_COMPLEX_EXPRESSIONS=1\nSOWrite>{a,b}";
  for (int i = 0; i < 40000; ++i) line += ",{a" + std::to_string(i) + ",b}";
  const ustr out = groups.run(line);
  EXPECT_EQ(out.substr(0, 14), u"{a\\COMMA\\b},{a");
  EXPECT_EQ(out.find(u",b}"), ustr::npos);
}

}  // namespace
}  // namespace cx::test
