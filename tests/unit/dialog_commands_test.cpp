// Message, input and Ask commands and dialog definitions on a build without a desktop (the fake
// platform stands for it): what reaches the boxes, what the variables receive, what is reported.
#include "tests/unit/script_harness.h"

using namespace cx;
using cx::test::ScriptHarness;

TEST(MessageCommands, RequestFollowsTheMsgVariables) {
  ScriptHarness h;
  h.run(
      "Message>a,b\n"
      "Let>MSG_XPOS=10\nLet>MSG_MULTI=1\nLet>MSG_STAYONTOP=1\nLet>MSG_WIDTH=x\nLet>APP_TITLE=Box\n"
      "MessageModal>%MSG_XPOS% left\n"
      "Let>MSG_CENTERED=1\nLet>MSG_MEMPOS=1\nMessage>c\n");
  auto& m = h.fp.dialogs.messages;
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].text, u"a,b");  // never split at commas
  EXPECT_EQ(m[0].caption, u"Tarvane Message");
  EXPECT_EQ(m[0].width, 273);
  EXPECT_EQ(m[0].height, 200);
  EXPECT_TRUE(m[0].centerX && m[0].centerY);
  EXPECT_FALSE(m[0].modal || m[0].newWindow || m[0].stayOnTop || m[0].keepPlace || m[0].centered);
  EXPECT_EQ(m[1].text, u"10 left");
  EXPECT_EQ(m[1].caption, u"Box Message");
  EXPECT_EQ(m[1].left, 10);
  EXPECT_FALSE(m[1].centerX);
  EXPECT_TRUE(m[1].centerY);
  EXPECT_EQ(m[1].width, 0);  // not a number: the width is left alone
  EXPECT_TRUE(m[1].modal && m[1].newWindow && m[1].stayOnTop);
  EXPECT_TRUE(m[2].centered && m[2].keepPlace);
}

TEST(InputCommand, SplitsAnswersAndBrowseModes) {
  ScriptHarness h;
  auto& d = h.fp.dialogs;
  d.answers = {{true, u"typed"}, {false, u"ignored"}, {true, u"x"}, {true, u"y"}};
  h.run(
      "Let>p=Pro,mpt\nInput>a,Path,C:\\a,b\nInput>b,%p%\nLet>INPUT_BROWSE=0\nLet>INPUT_PASSWORD=1\n"
      "Let>INPUT_TIMEOUT=1500\nInput>c,Q\nLet>INPUT_BROWSE=2\nLet>INPUT_BROWSE_FILTER=T|*.t\nInput>e\n"
      "SOWriteLn>%a%|%b%|%c%|%e%\n");
  EXPECT_EQ(h.fp.console.out, u"typed||x|y\r\n");
  ASSERT_EQ(d.inputs.size(), 4u);
  EXPECT_EQ(d.inputs[0].prompt, u"Path");
  EXPECT_EQ(d.inputs[0].initial, u"C:\\a,b");
  EXPECT_EQ(d.inputs[0].browse, 1);  // INPUT_BROWSE undefined: a file browse button
  EXPECT_FALSE(d.inputs[0].hasFilter);
  EXPECT_EQ(d.inputs[0].timeoutMs, 0);
  EXPECT_EQ(d.inputs[1].prompt, u"Pro,mpt");  // a comma reaches the prompt through a variable
  EXPECT_EQ(d.inputs[2].browse, 0);
  EXPECT_TRUE(d.inputs[2].password);
  EXPECT_EQ(d.inputs[2].timeoutMs, 1500);
  EXPECT_EQ(d.inputs[3].browse, 2);
  EXPECT_EQ(d.inputs[3].filter, u"T|*.t");
  EXPECT_EQ(d.inputs[3].prompt, u"");
}

TEST(AskCommand, AnswersFromStandardInputWithoutADesktop) {
  test::runScriptRows(std::vector<test::ScriptRow>{
      {"Ask>Go on?,r\nSOWriteLn>%r%\n", "%r%\r\n", "Ask is not supported on this platform"},
      {"Input>v,Name\nSOWriteLn>%v%\n", "%v%\r\n", "Input is not supported on this platform"},
  });
  ScriptHarness h;
  h.fp.dialogs.answers = {{true, u" yes "}, {true, u"n"}, {true, u"Y"}};
  h.run("Ask>A,r1\nAsk>B,r2\nAsk>C,r3\nSOWriteLn>%r1%%r2%%r3%\n");
  EXPECT_EQ(h.fp.console.out, u"YESNOYES\r\n");

  ScriptHarness desk;
  desk.fp.dialogs.isInteractive = true;
  desk.fp.dialogs.answer = platform::mrYes;
  desk.run("Ask>Sure?,r\nSOWriteLn>%r%\n");
  EXPECT_EQ(desk.fp.console.out, u"YES\r\n");
  ASSERT_EQ(desk.fp.dialogs.shown.size(), 1u);
  EXPECT_EQ(desk.fp.dialogs.shown[0].text, u"Sure?");
}

TEST(DialogDefinitions, AreReadAndCheckedWithoutADesktop) {
  test::runScriptRows(std::vector<test::ScriptRow>{
      // The run goes on after the block; keyword lines that mean nothing are passed over.
      {"Dialog>D\nWIDTH=300\nSOWriteLn>inside\nEndDialog>D\nSOWriteLn>after\n", "after\r\n"},
      // Block comments are treated as in script lines.
      {"Dialog>D\n/*\nEndDialog>D\n*/\nEndDialog>D\nSOWriteLn>after\n", "after\r\n"},
      {"Dialog>D\nEndDialog>D\nDialog>d\nSOWriteLn>x\nEndDialog>d\nSOWriteLn>after\n", "after\r\n",
       "A dialog called d already exists."},
      {"Let>n=Dlg1\nDialog>%n%\nEndDialog>dlg1\nSOWriteLn>never\n", "", "EndDialog For Dialog %n% Not Found!"},
      {"Dialog>D\nobject D: TForm\n  Caption = 'x\nend\nEndDialog>D\nSOWriteLn>after\n", "after\r\n",
       "Unable to load content for dialog: D.  Error in dialog block."},
      {"Dialog>D\nobject D: TForm\n  object W: TWebBrowser\n  end\nend\nEndDialog>D\n", "",
       "Unable to load content for dialog: D.  Error in dialog block."},
      // Indented form text is keyword notation: nothing it holds is a keyword.
      {"Dialog>D\n  object D: TForm\n  Caption = 'x\n  end\nEndDialog>D\nSOWriteLn>ok\n", "ok\r\n"},
      {"Show> nope ,r\n", "", "Cannot Show Dialog NOPE. Not Found"},
      {"GetDialogAction>nope,r\n", "", "Dialog nope Not found in GetDialogAction"},
      {"ResetDialogAction>nope\n", "", "Dialog nope Not found in ResetDialogAction"},
      {"CloseDialog>nope\nGetDialogProperty>nope,,Caption,v\nSOWriteLn>%v%\n", "%v%\r\n"},
  });
}

#ifndef _WIN32
// Without a desktop a dialog has no window to show.
TEST(DialogDefinitions, ShowingIsNotSupportedWithoutADesktop) {
  test::runScriptRows(std::vector<test::ScriptRow>{
      {"Dialog>D\nobject D: TForm\n  Caption = 'x'\nend\nEndDialog>D\nShow>D\n", "",
       "Show is not supported on this platform"},
  });
}
#endif
