// VBScript's argument rules, Python through the installed runtime, and the smaller commands.
#include <gtest/gtest.h>

#include "ext/vbscript.h"
#include "script_harness.h"

using namespace cx;
using namespace cx::test;

TEST(VBScript, RunArgumentsAndEvalLineBreaks) {
  struct Row {
    const char* text;
    std::vector<ustr> pieces;
  } rows[] = {
      {"Ann,Bob", {u"Ann", u"Bob"}},
      {"Ann,,Bob,", {u"Ann", u"", u"Bob"}},  // a final empty piece is dropped, inner ones stay
      {"", {}},
      {",", {u""}},
  };
  for (const auto& r : rows) EXPECT_EQ(ext::vbRunArguments(U(r.text)), r.pieces) << r.text;
  EXPECT_EQ(ext::vbEvalExpression(u"\"a\r\nb\""), u"\"a\" & vbCRLF & \"b\"");
}

#if !defined(_WIN32)
TEST(VBScript, IsNotSupportedNatively) {
  ScriptHarness h;
  h.rt.vbscript = ext::vbscriptHost();
  h.run("VBSTART\nSub Greet\nEnd Sub\nVBEND\nVBRun>Greet\nVBEval>1+1,r\nSOWrite>after");
  EXPECT_EQ(h.fp.console.out, u"after");
  ASSERT_EQ(h.messages().size(), 2u);
  EXPECT_NE(h.messages()[0].find(u"VBRun is not supported on this platform"), ustr::npos);
  EXPECT_NE(h.messages()[1].find(u"VBEval is not supported on this platform"), ustr::npos);
}
#endif

TEST(Python, OutputVariablesAndErrors) {
  ScriptHarness h;
  // Two printed lines, each with its line break; x fetched back; then an error with its text.
  const char* script =
      "Let>code=print('one')%CRLF%print('two')%CRLF%x = 6 * 7\n"
      "PYExecute>code,out,x\n"
      "SOWrite>%out%[%x%]\n"
      "PYExecute>1/0,bad\n"
      "SOWrite>%bad%";
  const ustr out = h.run(script);
  if (!h.messages().empty() && h.messages()[0].find(u"Python is not installed") != ustr::npos)
    GTEST_SKIP() << "no Python runtime on this system";
  EXPECT_EQ(out, u"one\r\ntwo\r\n[42]%bad%");
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_NE(h.messages()[0].find(u"ZeroDivisionError"), ustr::npos) << toUtf8(h.messages()[0]);
}

TEST(MiscCommands, TimerPopupSoundAndIconWithoutADesktop) {
  runScriptRows(std::initializer_list<ScriptRow>{
      {"Timer>t\nIf>t<1000\nSOWrite>small\nEndIf", "small"},
      {"PlayWav>no_such_sound.wav", "", "Sound file not found: no_such_sound.wav"},
  });
}
