// VBScript and dialog blocks are passed over by the run loop on every build: their lines are never run
// as script lines.
#include <gtest/gtest.h>

#include "tests/unit/script_harness.h"

namespace cx::test {
namespace {

TEST(ScriptBlocks, VBScriptAndDialogLinesAreNotRunAsScriptLines) {
  ScriptHarness h;
  const char* script =
      "SOWrite>a\n"
      "VBSTART\n"
      "Function F()\n"
      "  Exit Function\n"
      "End Function\n"
      "  vbend\n"
      "SOWrite>b\n"
      "Dialog>Dlg1\n"
      "  Color = clBtnFace\n"
      "  EditIniFile>x.ini,s,k,v\n"
      "  SOWrite>inside\n"
      "EndDialog>dlg1\n"  // another name: the block goes on
      "/*\n"
      "EndDialog>Dlg1\n"  // inside a comment: no end either
      "*/\n"
      "EndDialog>Dlg1\n"
      "SOWrite>c";
  EXPECT_EQ(h.run(script), u"abc");
  // Without a VBScript host the block's code is not defined, and the line says so.
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_EQ(errorText(h.messages()[0]), u"VBSTART is not available in this version");
  EXPECT_EQ(h.rt.exitCode, 0);
}

TEST(ScriptBlocks, ADialogWithoutItsEndIsReportedAndEndsTheScript) {
  ScriptHarness h;
  h.run("Let>n=Dlg\nDialog>%n%\nSOWrite>inside\nEndDialog>Other");
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_NE(h.messages()[0].find(u"EndDialog For Dialog %n% Not Found!"), ustr::npos) << toUtf8(h.messages()[0]);
  EXPECT_EQ(h.fp.console.out, u"");
}

TEST(ScriptBlocks, VBScriptCallsWithoutAHostSayItIsNotInstalled) {
  ScriptHarness h;
  h.run("SOWrite>1\nVBRun>F\nVBEval>1+1,r\nSOWrite>2");
  ASSERT_EQ(h.messages().size(), 2u);
  EXPECT_EQ(h.messages()[0], u"Line: 2 VBScript Runtimes Are Not Properly Installed");
  EXPECT_EQ(h.messages()[1], u"Line: 3 VBScript Runtimes Are Not Properly Installed");
  EXPECT_EQ(h.fp.console.out, u"12");
}

}  // namespace
}  // namespace cx::test
