// The script checker on faulty scripts: each kind of fault once, with its message and its line.
#include <gtest/gtest.h>

#include "host/check_mode.h"
#include "interp/script_check.h"
#include "script_harness.h"

using namespace cx;

namespace {

// Saves the script as C:\work\job.scp, checks it by the short name job.scp, and returns one text
// line per finding, in the order the checker gives them.
std::string check(test::ScriptHarness& h, const char* script) {
  h.fp.files.writeAll(u"C:\\work\\job.scp", script);
  interp::RunContext ctx(h.rt);
  std::string out;
  for (const auto& f : interp::checkScript(ctx, u"job.scp")) out += toUtf8(interp::findingText(f)) + "\n";
  return out;
}

}  // namespace

// Each row holds one fault and the exact findings expected. The first row uses every construct the
// checker accepts and expects no findings. The last row shows that a Gosub or Goto target built at
// run time is not checked.
TEST(ScriptCheck, FindsEachKindOfFaultWithItsLine) {
  struct Row {
    const char* script;
    const char* findings;
  } rows[] = {
      // clean: blocks, loops, jumps, comments, data blocks and a dialog block that hold no commands
      {"Let>i=0\nIf>%i%=0\n  Let>a=1\nElse\n  Let>a=2\nEndIf\nWhile>%i%<3\n  Add>i,1\nEndWhile\n"
       "Repeat>i\n  Sub>i,1\nUntil>i=0\nGosub>Sub1,x\nGoto>done\n// note\n/*\ndata:\nnot a command\n*/\n"
       "Dialog>D\nobject D: TForm\nend\nEndDialog>D\nLabel>done\nIf>%i%=1,done\nExit>0\nSRT>Sub1\nEND>Sub1\n",
       ""},
      {"Let>x=1\nFrobnicate>x\n", "job.scp:2: Unknown command: Frobnicate\n"},
      {"If>1=1\nLet>a=1\n", "job.scp:1: If without EndIf\n"},
      {"Let>a=1\nEndIf\n", "job.scp:2: EndIf without If\n"},
      {"Else\n", "job.scp:1: Else without If\n"},
      {"While>1=1\nLet>a=1\n", "job.scp:1: While without EndWhile\n"},
      {"EndWhile\n", "job.scp:1: EndWhile without While\n"},
      {"Repeat>loop\nLet>a=1\n", "job.scp:1: Repeat>loop without Until\n"},
      {"Let>a=1\nUntil>loop=1\n", "job.scp:2: Repeat>loop Not Found!\n"},
      {"Gosub>Missing\n", "job.scp:1: Subroutine/Label Missing Not Found!\n"},
      {"Goto>nowhere\n", "job.scp:1: Label nowhere Not Found!\n"},
      {"SRT>Open\nLet>a=1\n", "job.scp:1: ENDSUB For Subroutine Open Not Found!\n"},
      {"Dialog>D\nobject D: TForm\nend\n", "job.scp:1: EndDialog For Dialog D Not Found!\n"},
      {"MoveWindow>x,1\n", "job.scp:1: Missing parameters in function call (minimum of 3 expected)\n"},
      {"GHL>a\n", "job.scp:1: GHL is not available in this version\n"},
      // names built at run time are not judged
      {"Gosub>%name%\nGoto>{\"x\"}\n", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.script);
    test::ScriptHarness h;
    // Each row gets its own harness, so files written by one row cannot be seen by the next.
    EXPECT_EQ(check(h, r.script), r.findings);
  }
}

TEST(ScriptCheck, ReadsIncludesAndNamesTheirLines) {
  test::ScriptHarness h;
  h.fp.files.writeAll(u"C:\\work\\lib.scp", "SRT>Helper\nBogus>1\nEND>Helper\n");
  // A finding inside an included file is named by that file and its own line. A missing include is
  // reported at the Include> line. Gosub>Helper finds the subroutine the include defines.
  EXPECT_EQ(check(h, "Include>lib.scp\nGosub>Helper\nInclude>gone.scp\nIf>1=1\n"),
            "lib.scp:2: Unknown command: Bogus\n"
            "job.scp:3: Include file not found: gone.scp\n"
            "job.scp:4: If without EndIf\n");
}

TEST(ScriptCheck, AFileThatIncludesItselfEnds) {
  test::ScriptHarness h;
  // A file that includes itself is read once and gives no findings.
  EXPECT_EQ(check(h, "Include>job.scp\nLet>a=1\n"), "");
}

TEST(ScriptCheck, AMissingScriptIsAFinding) {
  test::ScriptHarness h;
  interp::RunContext ctx(h.rt);
  const auto f = interp::checkScript(ctx, u"absent.scp");
  ASSERT_EQ(f.size(), 1u);
  // A script that cannot be opened gives one finding with the same text the run loop shows for it.
  EXPECT_EQ(toUtf8(f[0].message), "Error Attempting to open : absent.scp");
}

TEST(ScriptCheck, TheCheckModeListsAndCountsItsFindings) {
  test::ScriptHarness h;
  h.fp.files.writeAll(u"C:\\work\\good.scp", "Let>a=1\n");
  h.fp.files.writeAll(u"C:\\work\\bad.scp", "If>1=1\nNoSuchThing\n");
  // checkMode returns 0 when it finds nothing and 1 when it finds any fault. It writes each
  // finding and then a summary line to the console, each ending in CRLF.
  EXPECT_EQ(host::checkMode(h.rt, u"good.scp"), 0);
  EXPECT_EQ(h.fp.console.out, u"good.scp: no problems found\r\n");
  h.fp.console.out.clear();
  EXPECT_EQ(host::checkMode(h.rt, u"bad.scp"), 1);
  EXPECT_EQ(toUtf8(h.fp.console.out),
            "bad.scp:1: If without EndIf\r\nbad.scp:2: Unknown command: NoSuchThing\r\nbad.scp: 2 problems found\r\n");
}
