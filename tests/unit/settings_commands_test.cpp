// The INI file, environment and clipboard commands through scripts: INI files on the real file
// system, the environment and the clipboard on the fakes.
#include "file_test_support.h"
#include "interp/run_context.h"
#include "platform/registry.h"

using namespace cx;
using namespace cx::test;

namespace {

using IniCommands = FileTest;

// Section and key names match without regard to case, so "main" finds [Main] and "NAME" replaces
// "name". A new key goes at the end of its section, before the blank line that ends it. A new
// section is added at the end of the file. The value parameter takes the rest of the line, so "a,
// b" stays whole. A missing key reads as empty.
TEST_F(IniCommands, WriteAndReadBack) {
  write("s.ini", "; settings\r\n[Main]\r\nname=old\r\n\r\n[Other]\r\nx=1\r\n");
  run("Let>f=s.ini\nEDI>%f%,main,NAME,a, b\nEDI>%f%,Main,added,2\nEDI>%f%,New,k,v\n"
      "REA>%f%,MAIN,name,r1\nREA>%f%,other,x,r2\nREA>%f%,main,missing,r3\nREA>$R\\s.ini,new,k,r4");
  EXPECT_TRUE(messages().empty());
  // The comment line, the blank line and the CRLF endings all survive the rewrite.
  EXPECT_EQ(read("s.ini"), "; settings\r\n[Main]\r\nname=a, b\r\nadded=2\r\n\r\n[Other]\r\nx=1\r\n[New]\r\nk=v\r\n");
  EXPECT_EQ(var(u"r1"), u"a, b");  // the value is the rest of the line, commas and all
  EXPECT_EQ(var(u"r2"), u"1");
  EXPECT_EQ(var(u"r3"), u"");
  EXPECT_EQ(var(u"r4"), u"v");
}

// Each row runs after "Let>r=unchanged". It must give exactly one message containing the expected
// text, and leave r untouched. The checks after the loop prove no failing row created, truncated
// or rewrote a file. folder.ini is a directory, so only the fixed start of its message is matched;
// the reason follows it. In the NUL row, ReadFile loads bin.ini and MidStr takes character 8: [ a
// ] CR LF k = then the NUL. That NUL becomes the value.
TEST_F(IniCommands, BadInputIsReportedAndChangesNothing) {
  const char raw[] = "[a]\r\nk=\0\x01\x02\r\n";
  const std::string binary(raw, sizeof raw - 1);
  write("bin.ini", binary);
  write("ok.ini", "[a]\r\nk=1\r\n");
  fs::create_directory(root / "folder.ini");
  struct Row {
    const char* script;
    const char* message;
  } rows[] = {
      {"EDI>,a,k,v", "Error in EditIniFile command."},
      {"EDI>ok.ini,,k,v", "Error in EditIniFile command."},
      {"EDI>ok.ini,a,,v", "Error in EditIniFile command."},
      {"REA>ok.ini,a,,r", "Error in ReadIniFile command."},
      {"REA>,a,k,r", "Error in ReadIniFile command."},
      {"EDI>new.ini,a,k,v", "Ini file in EditIniFile does not exist."},
      {"REA>new.ini,a,k,r", "Ini file in ReadIniFile does not exist."},
      {"EDI>bin.ini,a,k,v", "Ini file in EditIniFile is not a text file."},
      {"REA>bin.ini,a,k,r", "Ini file in ReadIniFile is not a text file."},
      {"EDI>folder.ini,a,k,v", "Ini file in EditIniFile cannot be read: "},
      {"REA>folder.ini,a,k,r", "Ini file in ReadIniFile cannot be read: "},
      {"Let>v=x%CRLF%[b]%CRLF%y=2\nEDI>ok.ini,a,k,%v%", "EditIniFile cannot store a line break in an INI file."},
      {"ReadFile>bin.ini,n\nMidStr>%n%,8,1,z\nEDI>ok.ini,a,k,%z%",
       "EditIniFile cannot store a NUL character in an INI file."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    // Clearing the shown dialogs before each row lets the single-message assertion see only this
    // row's report.
    h.fp.dialogs.shown.clear();
    run(std::string("Let>r=unchanged\n") + row.script);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(U(row.message)), ustr::npos) << toUtf8(messages()[0]);
    EXPECT_EQ(var(u"r"), u"unchanged");
  }
  EXPECT_FALSE(exists("new.ini"));
  EXPECT_EQ(read("bin.ini"), binary);
  EXPECT_EQ(read("ok.ini"), "[a]\r\nk=1\r\n");
}

TEST_F(IniCommands, ReadLnSeesTheRewrittenFile) {
  write("s.ini", "[a]\r\nk=1\r\n");
  run("RLN>s.ini,2,before\nEDI>s.ini,a,k,2\nRLN>s.ini,2,after");
  EXPECT_EQ(var(u"before"), u"k=1");
  EXPECT_EQ(var(u"after"), u"k=2");
}

// On the fake environment, SEV stores everything after the name, commas included, and GEV finds
// the name without regard to case. A missing name and an empty value both read as empty. Setting
// an empty value still creates the variable, since count is 1. The name may come from a variable
// such as %n%.
TEST(EnvironmentCommands, SetAndGet) {
  ScriptHarness h;
  h.run("SEV>CX_ONE,a,b\nGEV>cx_one,r1\nGEV>CX_MISSING,r2\nLet>n=CX_TWO\nSEV>%n%,\nGEV>CX_TWO,r3");
  // Reads a variable from the context of the last run.
  auto var = [&](uview n) { return vars::resolveParam(*h.interpreter.lastContext(), n); };
  EXPECT_EQ(var(u"r1"), u"a,b");
  EXPECT_EQ(var(u"r2"), u"");
  EXPECT_EQ(var(u"r3"), u"");
  EXPECT_EQ(h.fp.environment.vars.at(u"CX_ONE"), u"a,b");
  EXPECT_EQ(h.fp.environment.vars.count(u"CX_TWO"), 1u);
  EXPECT_TRUE(h.messages().empty());
}

// The real service of the build: what a script sets is in the process's own environment.
TEST(EnvironmentCommands, ProcessEnvironment) {
  // The real environment stores "x=1;y" verbatim. It reports a missing name as nullopt, which the
  // script reads as empty.
  platform::Environment& env = platform::systemEnvironment();
  ScriptHarness h;
  h.fp.platform.environment = &env;
  h.run("SEV>CX_SETTINGS_TEST,x=1;y\nGEV>cx_settings_test,r");
  EXPECT_EQ(vars::resolveParam(*h.interpreter.lastContext(), u"r"), u"x=1;y");
  EXPECT_EQ(env.get(u"CX_SETTINGS_TEST"), ustr(u"x=1;y"));
  EXPECT_EQ(env.get(u"CX_SETTINGS_TEST_MISSING"), std::nullopt);
}

// h is declared before clip, and members are built in declaration order, so clip binds to an
// already-built harness. Swapping the two would bind it to an unbuilt member.
class ClipboardCommands : public ::testing::Test {
 protected:
  ustr var(uview n) { return vars::resolveParam(*h.interpreter.lastContext(), n); }
  ScriptHarness h;
  platform::fake::FakeClipboard& clip = h.fp.clipboard;
};

// GCB with no option or with 0, even when 0 comes from a variable, reads the text. Option 1 reads
// the "HTML Format" bytes, where the single byte 0xE9 comes back as U+00E9. Option 2 leaves the
// result variable as it was.
TEST_F(ClipboardCommands, GetTextOrHtml) {
  clip.text = u"t\u20AC";
  clip.formats[u"HTML Format"] = "Version:0.9\r\n<b>\xE9</b>";
  h.run("GCB>a\nGCB>b,1\nLet>c=keep\nGCB>c,2\nLet>f=0\nGCB>d,%f%");
  EXPECT_EQ(var(u"a"), u"t\u20AC");
  EXPECT_EQ(var(u"b"), u"Version:0.9\r\n<b>\u00E9</b>");
  EXPECT_EQ(var(u"c"), u"keep");
  EXPECT_EQ(var(u"d"), u"t\u20AC");

  // With the clipboard emptied, the two forms differ: the text read leaves its variable alone
  // while the HTML read empties it. Neither reports a message.
  clip.text.reset();
  clip.formats.clear();
  h.run("Let>a=keep\nGCB>a\nLet>b=keep\nGCB>b,1");
  EXPECT_EQ(var(u"a"), u"keep");  // no text: left alone
  EXPECT_EQ(var(u"b"), u"");      // no fragment: empty
  EXPECT_TRUE(h.messages().empty());
}

// Nine failing attempts still fit within the limit, so both commands succeed silently. With 100
// failures, each command stops after exactly 10 attempts and reports one message, read before
// write. The read's variable keeps its old value.
TEST_F(ClipboardCommands, ReadAndWriteAreRetriedTenTimes) {
  clip.text = u"x";
  clip.failReads = 9;
  clip.failWrites = 9;
  h.run("GCB>a\nPUT>new");
  EXPECT_EQ(var(u"a"), u"x");
  EXPECT_EQ(clip.text, ustr(u"new"));
  EXPECT_TRUE(h.messages().empty());

  clip.failReads = 100;
  clip.failWrites = 100;
  clip.reads = clip.writes = 0;
  h.run("Let>a=keep\nGCB>a\nPUT>other");
  EXPECT_EQ(clip.reads, 10);
  EXPECT_EQ(clip.writes, 10);
  EXPECT_EQ(var(u"a"), u"keep");
  ASSERT_EQ(h.messages().size(), 2u);
  EXPECT_NE(h.messages()[0].find(u"Failed to retrieve from clipboard."), ustr::npos);
  EXPECT_NE(h.messages()[1].find(u"Failed to update clipboard."), ustr::npos);
}

// While another window holds the clipboard, PUT makes no write attempt at all and reports nothing.
TEST_F(ClipboardCommands, PutGivesUpSilentlyWhileAnotherWindowHoldsIt) {
  clip.text = u"old";
  clip.held = true;
  h.run("PUT>new");
  EXPECT_EQ(clip.text, ustr(u"old"));
  EXPECT_EQ(clip.writes, 0);
  EXPECT_TRUE(h.messages().empty());
}

// onHeldCheck runs on each poll, and heldChecks counts the polls. In the first run the clipboard
// is freed on poll 50, so the wait ends and the next line runs. In the second run a stop is
// requested on poll 20 while the clipboard is still held, so the Let after the wait never sets
// "2".
TEST_F(ClipboardCommands, WaitEndsWhenTheClipboardIsFreeOrTheScriptStops) {
  clip.held = true;
  clip.onHeldCheck = [&] {
    if (clip.heldChecks == 50) clip.held = false;
  };
  h.run("WaitClipboard>\nLet>after=1");
  EXPECT_EQ(clip.heldChecks, 50);
  EXPECT_EQ(var(u"after"), u"1");

  clip.held = true;
  clip.heldChecks = 0;
  clip.onHeldCheck = [&] {
    if (clip.heldChecks == 20) h.rt.requestStop();
  };
  h.run("WaitClipboard>\nLet>after=2");
  EXPECT_TRUE(clip.held);
  EXPECT_EQ(clip.heldChecks, 20);
  EXPECT_NE(var(u"after"), u"2");
}

}  // namespace

namespace {

// Records the view each registry call asks for. (The 64-bit build reads the 64-bit view either way, so
// only the request itself shows whether REG_64 is honoured.)
class ViewRecorder : public platform::Registry {
 public:
  // Holds the v64 flag of each call, in call order. Every method reports success, nothing or empty
  // lists, so the commands finish without reaching their error paths.
  std::vector<bool> views;
  bool supported() override { return true; }
  std::optional<platform::RegValue> readValue(platform::RegRoot, uview, uview, bool v64) override {
    views.push_back(v64);
    return std::nullopt;
  }
  bool writeString(platform::RegRoot, uview, uview, uview, bool v64) override { return views.push_back(v64), true; }
  bool writeDword(platform::RegRoot, uview, uview, uint32_t, bool v64) override { return views.push_back(v64), true; }
  bool deleteKeyTree(platform::RegRoot, uview, bool v64) override { return views.push_back(v64), true; }
  bool deleteValue(platform::RegRoot, uview, uview, bool v64) override { return views.push_back(v64), true; }
  std::optional<std::vector<ustr>> subkeyNames(platform::RegRoot, uview, bool v64) override {
    views.push_back(v64);
    return std::vector<ustr>{};
  }
  std::optional<std::vector<ustr>> valueNames(platform::RegRoot, uview, bool v64) override {
    views.push_back(v64);
    return std::vector<ustr>{};
  }
};

// The same six commands run before and after Let>REG_64=1. The twelve recorded requests must be
// six for the default view followed by six for the 64-bit view.
TEST(RegistryViews, Reg64AsksEveryCommandForThe64BitView) {
  ScriptHarness h;
  ViewRecorder reg;
  h.fp.platform.registry = &reg;
  const char* commands =
      "RRK>HKEY_LOCAL_MACHINE,Software\\x,v,r\nRWK>HKEY_LOCAL_MACHINE,Software\\x,v,1\n"
      "RDV>HKEY_LOCAL_MACHINE,Software\\x,v\nRDK>HKEY_LOCAL_MACHINE,Software\\x\n"
      "REK>HKEY_LOCAL_MACHINE,Software\\x,r\nREV>HKEY_LOCAL_MACHINE,Software\\x,r\n";
  h.run(std::string(commands) + "Let>REG_64=1\n" + commands);
  EXPECT_EQ(reg.views,
            (std::vector<bool>{false, false, false, false, false, false, true, true, true, true, true, true}));
}

}  // namespace
