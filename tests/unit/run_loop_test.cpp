/*
 * Drives the interpreter through ScriptHarness and its fake platform. It checks how the run loop
 * steps through lines, comments and loop ends, and how the dispatcher checks parameter counts and
 * reports failures. It also covers the step delay, the run's parameters and result, and nested
 * Macro> runs. Each test builds its own harness, so console output, dialogs, the fake clock and
 * the pump tick count start fresh. Waits and pumping are measured on the fake clock and pump,
 * never in real time.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/errors.h"
#include "script_harness.h"
#include "vars/params.h"

using namespace cx;
using namespace cx::test;

TEST(RunLoop, WritesToTheConsoleAndEndsWithTheExitCode) {
  ScriptHarness h;
  // SOWrite adds no line end and SOWriteLn adds CRLF; Exit> ends the run, so its last line never
  // writes.
  EXPECT_EQ(h.run("Let>x=5\nSOWrite>a%x%\nSOWriteLn>b\nExit>3\nSOWriteLn>not reached"), u"a5b\r\n");
  EXPECT_EQ(h.rt.exitCode, 3);
  EXPECT_TRUE(h.messages().empty());
}

// Each row runs in a fresh harness with the exit code preset to 99, so every row shows the value
// Exit> sets. Text that is not a number gives 0, $10 is hex 16, a variable name is resolved, a
// missing variable or no parameter gives 0, and a negative code is kept.
TEST(RunLoop, ExitCodeIsReadLeniently) {
  struct Row {
    const char* script;
    int code;
  } rows[] = {{"Exit>abc", 0}, {"Exit>$10", 16}, {"Let>c=7\nExit>c", 7}, {"exit>%missing%", 0}, {"Exit", 0},
              {"Exit>-2", -2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    ScriptHarness h;
    h.rt.exitCode = 99;
    h.run(r.script);
    EXPECT_EQ(h.rt.exitCode, r.code);
  }
}

TEST(RunLoop, CommentsDoNothing) {
  ScriptHarness h;
  const char* script =
      "// a\n// b\n// c\nSOWrite>1\n"
      "SOWrite>2 /* inline */\n"
      "/* block\nSOWrite>hidden\n*/\n"
      "SOWrite>3\n"
      "/*\nSOWrite>never\n";
  EXPECT_EQ(h.run(script), u"12 3");
}

TEST(RunLoop, LastLineCommentIsReadOnItsOwn) {
  ScriptHarness h;
  h.run("// only\n// last");
  // Two ticks, so a comment on the last line takes its own step instead of joining the comment
  // before it.
  EXPECT_EQ(h.fp.pump.ticks, 2);
}

TEST(RunLoop, ConsecutiveCommentLinesArePassedInOneStep) {
  ScriptHarness h;
  h.run("// a\n// b\n// c\n// d\nSOWrite>x");
  EXPECT_EQ(h.fp.pump.ticks, 2);  // the comment run and the SOWrite line
}

TEST(RunLoop, UnknownAndMisspeltLinesDoNothing) {
  ScriptHarness h;
  // Lines with unknown or misspelt commands, including If without its >, are skipped without a
  // message.
  EXPECT_EQ(h.run("Se>x\nIf x=1\nIFF>y\nFooBar>1,2\nREPEAT>x\nLabel>y\nEndIf\nSOWrite>ok"), u"ok");
  EXPECT_TRUE(h.messages().empty());
}

TEST(Dispatcher, MissingParametersReportsTheMinimum) {
  ScriptHarness h;
  h.run("CRX>a\nSOWrite>next");
  ASSERT_EQ(h.messages().size(), 1u);
  // The message states the line and the minimum count, and the run goes on to the next line.
  EXPECT_NE(h.messages()[0].find(u"Missing parameters in function call (minimum of 3 expected)"), ustr::npos);
  EXPECT_NE(h.messages()[0].find(u"Line: 1 - "), ustr::npos);
  EXPECT_EQ(h.fp.console.out, u"next");
}

// CRX with three parameters passes the count check and then reports that it is not available, as
// GHL does with none.
TEST(Dispatcher, AHandlerThatDoesNotExistPassesTheCheckAndSaysSo) {
  ScriptHarness h;
  h.run("CRX>a,b,c\nGHL>");
  ASSERT_EQ(h.messages().size(), 2u);
  EXPECT_EQ(errorText(h.messages()[0]), u"CRX is not available in this version");
  EXPECT_EQ(errorText(h.messages()[1]), u"GHL is not available in this version");
}

// The first three lines are each one parameter short for their command; their message gives no
// minimum.
TEST(Dispatcher, SpecialCodesCheckTheirOwnCommaCounts) {
  ScriptHarness h;
  h.run("OnEvent>a,b\nAddTrayHandler>a\nLabelToVar>a\nAddDialogHandler>a,b,c,d");
  const auto m = h.messages();
  // The last line has enough parameters and reaches the events subsystem.
  ASSERT_EQ(m.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(errorText(m[i]), u"Missing parameters in function call.");
}

TEST(Dispatcher, AbortAnswerStopsTheScript) {
  ScriptHarness h;
  // Answering abort to the error dialog sets stopFlag, and the run ends with exit code 0 before
  // the next line.
  h.fp.dialogs.answer = platform::mrAbort;
  EXPECT_EQ(h.run("CRX>a\nSOWrite>not reached"), u"");
  EXPECT_TRUE(h.rt.stopFlag);
  EXPECT_EQ(h.rt.exitCode, 0);
}

namespace {
void throwsFault(interp::RunContext&, const ustr&) { throw ScriptFault(u"Division by zero"); }
void throwsStd(interp::RunContext&, const ustr&) { throw std::runtime_error("bad thing"); }
void echoParams(interp::RunContext& ctx, const ustr& p) { ctx.os().console->write(p + u"|"); }
}  // namespace

// The script's Year> and Month> lines reach the handlers registered here. A ScriptFault and a
// standard exception are both shown with their line, the run continues, and LAST_ERROR holds the
// last message.
TEST(Dispatcher, FailuresEscapingAHandlerAreReportedAndTheRunGoesOn) {
  ScriptHarness h;
  static const interp::HandlerEntry rows[] = {{"cxYear", throwsFault}, {"cxMon", throwsStd}};
  h.registry.add(rows);
  h.run("Year>x\nMonth>y\nSOWrite>after");
  ASSERT_EQ(h.messages().size(), 2u);
  EXPECT_NE(h.messages()[0].find(u"Line: 1 - Division by zero"), ustr::npos);
  EXPECT_NE(h.messages()[1].find(u"Line: 2 - bad thing"), ustr::npos);
  EXPECT_EQ(h.fp.console.out, u"after");
  EXPECT_EQ(vars::resolveParam(*h.interpreter.lastContext(), u"LAST_ERROR"), u"bad thing");
}

TEST(Dispatcher, BraceGroupsStandingAloneKeepTheirCommas) {
  ScriptHarness h;
  static const interp::HandlerEntry rows[] = {{"cxYear", echoParams}};
  h.registry.add(rows);
  h.run("Year>{a,b},c\nYear>x={a,b}\nYear>{a},{b,c}");
  // Commas inside a brace group that stands alone as a parameter are passed as \COMMA\; a group
  // inside other text, as in x={a,b}, keeps its commas.
  EXPECT_EQ(h.fp.console.out, u"{a\\COMMA\\b},c|x={a,b}|{a},{b\\COMMA\\c}|");
}

TEST(Dispatcher, CwdFollowsTheCurrentDirectory) {
  ScriptHarness h;
  h.fp.files.cwd = u"C:\\data";
  EXPECT_EQ(h.run("SOWrite>%CWD%"), u"C:\\data");
}

// Once STEP_DELAY is set, every later line waits that many milliseconds first: nine lines at 500
// ms is at least 4500 ms on the fake clock. A value that is not a number gives no wait at all.
TEST(RunLoop, StepDelayWaitsBeforeEveryLine) {
  ScriptHarness h;
  std::string script = "Let>STEP_DELAY=500\n";
  for (int i = 0; i < 9; ++i) script += "Let>x=1\n";
  const uint64_t start = h.fp.clock.ms;
  h.run(script);
  EXPECT_GE(h.fp.clock.ms - start, 4500u);  // nine lines after the delay is set

  ScriptHarness h2;
  const uint64_t start2 = h2.fp.clock.ms;
  h2.run("Let>STEP_DELAY=abc\nLet>x=1\nLet>y=2");
  EXPECT_EQ(h2.fp.clock.ms, start2);
}

TEST(RunLoop, StopRequestedDuringAWaitEndsTheRun) {
  ScriptHarness h;
  // The stop is requested during the first wait, so neither SOWrite line runs.
  h.fp.pump.onPump = [&] { h.rt.requestStop(); };
  EXPECT_EQ(h.run("Let>STEP_DELAY=100\nSOWrite>a\nSOWrite>b"), u"");
}

TEST(RunLoop, ParametersBecomeVariables) {
  ScriptHarness h;
  // Each name=value in the parameters becomes a variable, with the leading slash dropped, while
  // MACRO_PARMS keeps the whole text.
  EXPECT_EQ(h.run("SOWrite>%A%|%B%|%MACRO_PARMS%", u"A=1 /B=two words"), u"1|two words|A=1 /B=two words");
}

TEST(RunLoop, ResultIsMacroResult) {
  ScriptHarness h;
  h.run("");
  // With MACRO_RESULT never set, the result is the reference text itself.
  EXPECT_EQ(h.lastResult, u"%MACRO_RESULT%");
  h.run("Let>MACRO_RESULT=done");
  EXPECT_EQ(h.lastResult, u"done");
}

TEST(RunLoop, TimerCountsFromTheStartOfTheRun) {
  ScriptHarness h;
  // The clock starts at 50000 ms, and the timer counts from the start of the run, not from zero.
  h.fp.clock.ms = 50000;
  // The Timer line itself waits the step delay first.
  EXPECT_EQ(h.run("Let>STEP_DELAY=20\nTimer>t\nSOWrite>%t%"), u"20");
}

TEST(RunLoop, UnreadableScriptFileShowsTheOpenError) {
  ScriptHarness h;
  interp::RunRequest req;
  req.source = interp::RunRequest::Source::File;
  req.path = u"C:\\work\\missing.scp";
  EXPECT_EQ(h.interpreter.run(req), u"");
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_EQ(h.messages()[0], u"Error Attempting to open : C:\\work\\missing.scp");
}

TEST(RunLoop, ConsoleCommandsDoNothingWithoutAConsole) {
  ScriptHarness h;
  h.fp.console.present = false;
  EXPECT_EQ(h.run("SOWriteLn>x"), u"");
}

// k starts empty, so the first pass makes it "x". Each row expects one pass, then the stray loop
// end ends the run. Its error is reported unless IGNOREERRORS is set.
TEST(RunLoop, LoopEndWithoutItsStartEndsTheRun) {
  // k comes in as a parameter so that the guard stops a run that goes back to the top instead of ending.
  const struct {
    const char* script;
    const char* error;
  } rows[] = {
      {"ConCat>k,x\nIf>k=xxx,Stop\nSOWrite>%k%;\nEndWhile\nSOWrite>after\nLabel>Stop", "While/EndWhile Mismatch"},
      {"ConCat>k,x\nIf>k=xxx,Stop\nSOWrite>%k%;\nUntil>n,1\nSOWrite>after\nLabel>Stop", "Repeat>n Not Found!"},
      {"Let>IGNOREERRORS=1\nConCat>k,x\nIf>k=xxx,Stop\nSOWrite>%k%;\nEndWhile\nSOWrite>after\nLabel>Stop", nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    ScriptHarness h;
    EXPECT_EQ(h.run(r.script, u"k="), u"x;");
    const auto messages = h.messages();
    ASSERT_EQ(messages.size(), r.error ? 1u : 0u);
    if (r.error) {
      EXPECT_NE(messages[0].find(U(r.error)), ustr::npos) << toUtf8(messages[0]);
    }
  }
}

TEST(RunLoop, MacroRunningItselfStopsAtTheNestingLimit) {
  ScriptHarness h;
  // The file calls itself and then writes a dot; its lines are joined by CRLF.
  h.fp.files.writeAll(u"C:\\work\\self.scp", "Macro>C:\\work\\self.scp\r\nSOWrite>.");
  h.run("Macro>C:\\work\\self.scp\nSOWrite>|end");
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_NE(h.messages()[0].find(u"not run: more than 100 Macro> commands running inside one another"), ustr::npos)
      << toUtf8(h.messages()[0]);
  // Every level ran to its end, and the outermost script goes on afterwards.
  EXPECT_EQ(h.fp.console.out, ustr(100, u'.') + u"|end");
  // Depth is back to 0 after the run, so a later run starts counting nested Macro> calls from
  // zero.
  EXPECT_EQ(h.rt.macroDepth, 0);
}
