/*
 * Checks Let, parameter resolution, the arithmetic commands, If and loop conditions and the
 * application title by running script text on the fake platform. Most tests compare what SOWrite
 * printed or the messages the run raised. Others call the resolution and condition functions
 * directly on the context the last run left, so each of them needs a run first, even an empty one.
 */
#include <gtest/gtest.h>

#include "script_harness.h"
#include "vars/conditions.h"
#include "vars/params.h"
#include "vars/store_ops.h"

using namespace cx;
using namespace cx::test;

namespace {

// Runs the setup lines, then prints the listed variables joined by "|".
ustr valuesAfter(ScriptHarness& h, const std::string& setup, const std::string& names) {
  std::string script = setup + "\nSOWrite>";
  size_t start = 0;
  // Emits %name% for each comma-separated name with "|" between, so "x,y" becomes SOWrite>%x%|%y%.
  // Because the test is <=, an empty list still yields one %% reference.
  while (start <= names.size()) {
    size_t comma = names.find(',', start);
    if (comma == std::string::npos) comma = names.size();
    if (start > 0) script += "|";
    script += "%" + names.substr(start, comma - start) + "%";
    start = comma + 1;
  }
  return h.run(script);
}

}  // namespace

// Let evaluates a right side with one operator (2+3 gives 5, a*a gives 16) but keeps 1+2+3 and
// 2017-06-09 as text. Braces evaluate a full expression, a %n% on the left assigns to the name n
// holds, and DECIMAL_SEPARATOR sets the decimal mark.
TEST(Let, Forms) {
  struct Row {
    const char* setup;
    const char* names;
    const char* expected;
  } rows[] = {
      {"Let>x=2+3", "x", "5"},
      {"Let>x=10/4", "x", "2.5"},
      {"Let>x=0.1*3", "x", "0.3"},
      {"Let>x=2017-06-09", "x", "2017-06-09"},
      {"Let>x=1+2+3", "x", "1+2+3"},
      {"Let>x=-5", "x", "-5"},
      {"Let>a=4\nLet>x=a*a", "x", "16"},
      {"Let>x=hello world", "x", "hello world"},
      {"Let>x={2^3}", "x", "8"},
      {"Let>x={(-2)^2}", "x", "4"},
      {"Let>a=5\nLet>x={%a% * 2}", "x", "10"},
      {"Let>x={\"a\" + \"b\"}", "x", "ab"},
      {"Let>x={1 = 1}", "x", "TRUE"},
      {"Let>n=target\nLet>%n%=7", "target", "7"},
      {"Let>DECIMAL_SEPARATOR=,\nLet>x=1,5+1\nLet>y=2.5+1", "x,y", "2,5|3,5"},
      {"Let>IGNORESPACES=1\nLet> x = 5 ", "x", "5"},
      {"Let>x=%x%", "x", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.setup);
    ScriptHarness h;
    h.fp.dialogs.answer = platform::mrOK;
    EXPECT_EQ(valuesAfter(h, r.setup, r.names), fromUtf8(r.expected));
  }
}

TEST(Let, FailuresAreReported) {
  ScriptHarness h;
  // Both lines are reported and the run goes on past the first, so exactly two messages arrive.
  h.run("Let>novalue\nLet>x=1/0\nSOWrite>%LAST_ERROR%");
  auto m = h.messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_NE(m[0].find(u"Error with Let>novalue, = missing."), ustr::npos);
  EXPECT_NE(m[1].find(u"Division by zero"), ustr::npos);
}

TEST(Let, BraceWithoutValueStopsUnlessErrorsAreIgnored) {
  ScriptHarness h;
  // A braced expression with no right operand stops the run: nothing is written and the stop flag
  // is set.
  EXPECT_EQ(h.run("Let>x={1 +}\nSOWrite>not reached"), u"");
  EXPECT_TRUE(h.rt.stopFlag);

  ScriptHarness h2;
  // With IGNOREERRORS=1 the run goes on, and x keeps its earlier 0.
  EXPECT_EQ(h2.run("Let>IGNOREERRORS=1\nLet>x=0\nLet>x={1 +}\nSOWrite>%x%"), u"0");
}

TEST(Let, ReadFaultsAreScriptErrors) {
  ScriptHarness h;
  // Unlike a malformed expression, division by zero inside braces is reported without stopping the
  // run.
  EXPECT_EQ(h.run("Let>x={5 DIV 0}\nSOWrite>after"), u"after");
  ASSERT_FALSE(h.messages().empty());
  EXPECT_NE(h.messages().back().find(u"Division by zero"), ustr::npos);
}

TEST(Params, BracedParameters) {
  ScriptHarness h;
  // Braces are evaluated only when they make up the whole parameter. The quoted "a,b" stays one
  // text, and a character after the closing brace leaves the braces as written.
  EXPECT_EQ(h.run("Let>x=5\nSOWrite>{1+2}\nSOWrite>{%x% * 2}\nSOWrite>{\"a,b\"}\nSOWrite>{1+2}|"), u"310a,b{1+2}|");
  ScriptHarness h2;
  // With complex expressions off, the braces stay and the comma comes out as \COMMA\.
  EXPECT_EQ(h2.run("Let>DISABLE_COMPLEX_EXPRESSIONS=1\nSOWrite>{a,b}"), u"{a\\COMMA\\b}");
}

// A bare name resolves one step (a gives b), while %a% follows the chain to 5. Unknown references
// and stray percent signs are left as written.
TEST(Params, Resolution) {
  ScriptHarness h;
  h.run("Let>x=5\nLet>a=b\nLet>b=5");
  auto& ctx = *h.interpreter.lastContext();
  struct Row {
    const char16_t* text;
    const char16_t* value;
  } rows[] = {
      {u"x", u"5"},     {u"%x%", u"5"},       {u"%x%%x%", u"55"}, {u"x y", u"x y"}, {u"100%", u"100%"},
      {u"%%", u"%%"},   {u"%undefined%", u"%undefined%"},       {u"%a%", u"5"},   {u"a", u"b"},
      {u"", u""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(toUtf8(r.text));
    EXPECT_EQ(vars::resolveParam(ctx, r.text), r.value);
  }
}

TEST(Params, SelfReferencingChainsEnd) {
  ScriptHarness h;
  // a and b refer to each other: resolution stops instead of recursing without end.
  h.run("");
  auto& ctx = *h.interpreter.lastContext();
  vars::putVariable(ctx, u"a", u"%b%");
  vars::putVariable(ctx, u"b", u"%a%");
  ustr v = vars::resolveParam(ctx, u"%a%");
  // Which reference is left depends on where resolution stops, so either one is accepted.
  EXPECT_TRUE(v == u"%a%" || v == u"%b%");
}

// Adding a fraction gives two decimals even when they round to zero (5 plus 0.001 is 5.00). A
// dd/mm/yyyy value moves by days across year ends and leap days, and a %a% target names a itself.
TEST(Arithmetic, AddSubConCat) {
  struct Row {
    const char* setup;
    const char* names;
    const char* expected;
  } rows[] = {
      {"Let>a=5\nAdd>a,0.5", "a", "5.50"},
      {"Let>a=5\nAdd>a,1", "a", "6"},
      {"Let>a=5\nSub>a,10", "a", "-5"},
      {"Let>a=5\nAdd>%a%,2", "a", "7"},
      {"Let>d=31/12/2025\nAdd>d,1", "d", "01/01/2026"},
      // A fraction keeps its two decimals even when they round to zero.
      {"Let>d=5\nAdd>d,0.001", "d", "5.00"},
      {"Let>d=2.999\nAdd>d,0", "d", "3.00"},
      {"Let>d=123456789012345.5\nAdd>d,0", "d", "123456789012345.50"},
      {"Let>d=0\nSub>d,0.001", "d", "0.00"},
      {"Let>d=01/03/2024\nSub>d,1", "d", "29/02/2024"},
      {"Let>s=ab\nConCat>s,cd", "s", "abcd"},
      {"Let>s=ab\nConCat>%s%,cd", "s", "abcd"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.setup);
    ScriptHarness h;
    EXPECT_EQ(valuesAfter(h, r.setup, r.names), fromUtf8(r.expected));
    EXPECT_TRUE(h.messages().empty());
  }
}

TEST(Arithmetic, AddOnTextIsAReportedFailureThatKeepsTheValue) {
  ScriptHarness h;
  // With errors ignored, text that is neither a number nor a date keeps its value, and the failure
  // goes to LAST_ERROR.
  EXPECT_EQ(h.run("Let>IGNOREERRORS=1\nLet>a=abc\nAdd>a,1\nSOWrite>%a%|%LAST_ERROR%"),
            u"abc|Invalid Numeric or Date Format In \"Add>a,1\"");
  // Past the last day a date can hold: reported, and the variable keeps its value.
  ScriptHarness last;
  EXPECT_EQ(last.run("Let>IGNOREERRORS=1\nLet>d=31/12/9999\nAdd>d,1\nSOWrite>%d%|%LAST_ERROR%"),
            u"31/12/9999|Date out of range In \"Add>d,1\"");
  // Ignored errors also raise no message.
  EXPECT_TRUE(h.messages().empty());
}

TEST(Arithmetic, RandomIsRepeatableFromItsSeed) {
  ScriptHarness h;
  ustr first = h.run("Let>RND_SEED=42\nRandom>10,a\nRandom>10,b\nRandom>10,c\nSOWrite>%a%%b%%c%");
  ScriptHarness h2;
  EXPECT_EQ(h2.run("Let>RND_SEED=42\nRandom>10,a\nRandom>10,b\nRandom>10,c\nSOWrite>%a%%b%%c%"), first);
  ASSERT_EQ(first.size(), 3u);
  // Random>10 yields one digit per call, so three calls print exactly three characters.
  for (char16_t c : first) EXPECT_TRUE(c >= u'0' && c <= u'9');
}

TEST(Arithmetic, RoundModeGovernsRound) {
  ScriptHarness h;
  // The starting mode rounds 2.5 to 2 and mode 2 rounds it to 3, while mode 3 rounds 2.7 down to
  // 2; the output reads 232.
  EXPECT_EQ(h.run("SOWrite>{ROUND(2.5)}\nSetRoundMode>2\nSOWrite>{ROUND(2.5)}\nSetRoundMode>3\nSOWrite>{ROUND(2.7)}\n"
                  "SetRoundMode>0"),
            u"232");
}

// The condition may be followed by up to two labels. x=5 holds for 5.0, t=ABC fails for abc, and a
// condition with no operator is false and reported.
TEST(Conditions, IfCondition) {
  ScriptHarness h;
  h.run("Let>x=5.0\nLet>t=abc\nLet>n=3");
  auto& ctx = *h.interpreter.lastContext();
  struct Row {
    const char16_t* cond;
    bool value;
    const char16_t* label;
    const char16_t* elseLabel;
  } rows[] = {
      {u"x=5", true, u"", u""},
      {u"t=ABC", false, u"", u""},
      {u"n<5,Small,Big", true, u"Small", u"Big"},
      {u"n>5,Big", false, u"Big", u""},
      {u"n<>3", false, u"", u""},
      {u"t<abd", true, u"", u""},
      {u"{%n% > 2},yes,no", true, u"yes", u"no"},
      {u"x={5},L", true, u"L", u""},
      {u"n<=5", false, u"", u""},  // the operator is "=" with the left operand "n<"
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(toUtf8(r.cond));
    auto c = vars::EvaluateCondition(ctx, r.cond, true);
    EXPECT_EQ(c.value, r.value);
    EXPECT_EQ(c.label, r.label);
    EXPECT_EQ(c.elseLabel, r.elseLabel);
  }
  auto missing = vars::EvaluateCondition(ctx, u"abc", true);
  EXPECT_FALSE(missing.value);
  EXPECT_NE(h.messages().back().find(u"Missing =,<,> or <> in If Statement."), ustr::npos);
}

// Values are substituted in, a lone comma is read as =, and the second argument is used when there
// is no operator. An expression that cannot be compiled counts as true.
TEST(Conditions, LoopCondition) {
  ScriptHarness h;
  h.run("Let>x=3\nLet>s=a\"b");
  auto& ctx = *h.interpreter.lastContext();
  EXPECT_EQ(vars::LoopConditionExpression(ctx, u"x<5", u""), u"3<5");
  EXPECT_EQ(vars::LoopConditionExpression(ctx, u"x,5", u""), u"3=5");
  EXPECT_EQ(vars::LoopConditionExpression(ctx, u"x>=5", u""), u"3>=5");
  EXPECT_EQ(vars::LoopConditionExpression(ctx, u"name", u"1=0"), u"1=0");
  EXPECT_TRUE(vars::evaluateLoopCondition(ctx, u"x<5", u""));
  EXPECT_FALSE(vars::evaluateLoopCondition(ctx, u"x>5", u""));
  EXPECT_TRUE(vars::evaluateLoopCondition(ctx, u"s=a\"b", u""));
  EXPECT_TRUE(vars::evaluateLoopCondition(ctx, u"{1 +}", u""));  // cannot be compiled: counts as true
}

namespace {

// Keeps each title the interpreter passes to the host and ignores the other events.
struct TitleRecorder : interp::HostEvents {
  std::vector<ustr> titles;
  void pauseCheck(uview) override {}
  void topLevelRunStarted() override {}
  void fullRunFinished() override {}
  void appTitleChanged(uview title) override { titles.emplace_back(title); }
};

// The application title is what the main window's caption and the tray hint show.
TEST(Assignment, AppTitleReachesTheHost) {
  ScriptHarness h;
  TitleRecorder host;
  h.rt.host = &host;
  h.run("Let>name=Nightly\nLet>APP_TITLE=%name% job");
  // The reference inside APP_TITLE is resolved before the host hears of it, and the host hears
  // only once.
  EXPECT_EQ(host.titles, std::vector<ustr>{u"Nightly job"});
  EXPECT_EQ(h.rt.appTitle, u"Nightly job");
}

}  // namespace
