// The program and process commands' own logic on a recording fake: what they ask the system for and
// what they make of its answers.
#include "platform/processes.h"
#include "script_harness.h"
#include "system/process_support.h"
#include "vars/params.h"

using namespace cx;
using namespace cx::test;

namespace {

using platform::ProcessFeature;

// Stands in for the system's process layer. Every call is recorded in a member vector, and each
// answer comes from a public field that a test sets beforehand. Because supports() is true for
// every feature, commands always take their full path rather than a not-supported branch.
class FakeProcesses : public platform::Processes {
 public:
  // One recorded call to start(), so a test can check the exact command line, window state and
  // wait mode a command asked for.
  struct Start {
    ustr line;
    int show;
    platform::StartWait wait;
  };
  bool supports(ProcessFeature) override { return true; }
  // Also appends "start" to calls, which places the start between the redirection switches in the
  // shared order log. The wait callback is ignored, so a waiting Run returns at once with the
  // preset outcome.
  platform::StartOutcome start(uview line, int show, platform::StartWait wait,
                               const std::function<bool()>&) override {
    starts.push_back({ustr(line), show, wait});
    calls.push_back(u"start");
    return outcome;
  }
  // Records whether a wait callback came with the request and runs it once if so. Tests can then
  // tell a waited elevated start from an ExecuteFile that never waits.
  platform::StartOutcome shellStart(const platform::ShellStart& req, const std::function<bool()>& waitWhile) override {
    shell.push_back(req);
    shellWaited.push_back(bool(waitWhile));
    if (waitWhile) waitWhile();
    return outcome;
  }
  std::vector<platform::ProcessEntry> list() override { return entries; }
  bool terminate(platform::ProcessId id) override {
    terminated.push_back(id);
    return true;
  }
  // Only window handle 7 has an owner (process 70000); every other handle maps to 0.
  platform::ProcessId windowProcess(platform::WindowHandle w) override { return w == 7 ? 70000 : 0; }
  ustr executablePath(platform::ProcessId) override { return path; }
  // Returns foregroundOther. When it is false, the WaitReady test expects no matching detach call.
  bool attachForegroundInput() override {
    calls.push_back(u"attach");
    return foregroundOther;
  }
  void detachForegroundInput() override { calls.push_back(u"detach"); }
  bool enableShutdownPrivilege() override { return privilege; }
  bool exitWindows(unsigned flags) override {
    exitFlags.push_back(flags);
    return true;
  }
  platform::DdeStatus ddeRequest(uview, uview, uview, ustr& text) override {
    text = u"served";
    return dde;
  }
  platform::DdeStatus ddePoke(uview, uview, uview, uview) override { return dde; }
  bool isWow64() override { return wow64; }
  void disableRedirection() override { calls.push_back(u"off"); }
  void revertRedirection() override { calls.push_back(u"on"); }

  // The default outcome is a started process with exit code 0. Tests overwrite single fields to
  // get failures or other codes.
  platform::StartOutcome outcome = [] {
    platform::StartOutcome o;
    o.started = true;
    o.exitCode = 0;
    return o;
  }();
  std::vector<Start> starts;
  std::vector<platform::ShellStart> shell;
  std::vector<bool> shellWaited;
  std::vector<platform::ProcessEntry> entries;
  std::vector<platform::ProcessId> terminated;
  std::vector<unsigned> exitFlags;
  std::vector<ustr> calls;
  ustr path;
  // The defaults let shutdown, the foreground attach and DDE succeed, and report a process that is
  // not under WOW64.
  bool foregroundOther = true, privilege = true, wow64 = false;
  platform::DdeStatus dde = platform::DdeStatus::Ok;
};

// A host whose idle counters the WaitReady test moves from the pump hook. Counter 0 reads input,
// and any other counter reads inputOrPaint.
class FakeHost : public interp::HostEvents {
 public:
  void pauseCheck(uview) override {}
  void topLevelRunStarted() override {}
  void fullRunFinished() override {}
  uint32_t idleTicks(int counter) override { return counter == 0 ? input : inputOrPaint; }
  void holdTrayAnimation(bool hold) override { holds.push_back(hold); }
  uint32_t input = 0, inputOrPaint = 0;
  std::vector<bool> holds;
};

// The text of a reported error without the line it came from.
ustr reported(const ustr& message) {
  const size_t dash = message.find(u" - ");
  return dash == ustr::npos ? message : message.substr(dash + 3);
}

class ProgramTest : public ::testing::Test {
 protected:
  // Pointing the harness at the fake is what routes every program command to it instead of the
  // real system.
  ProgramTest() { h.fp.platform.processes = &fake; }
  // A variable that was never set resolves to its own name. Tests use this to show that a command
  // stored nothing.
  ustr var(uview name) { return vars::resolveParam(*h.interpreter.lastContext(), name); }
  ScriptHarness h;
  FakeProcesses fake;
};

// The rows show the fallbacks. RP_WINDOWMODE values 4 and "max" give a normal window. An RP_WAIT
// of "yes" means no wait, just like leaving it unset.
TEST_F(ProgramTest, RunTakesWindowStateAndWaitFromTheSwitches) {
  struct Row {
    const char* setup;
    int show;
    platform::StartWait wait;
  } rows[] = {
      {"", platform::ssNormal, platform::StartWait::None},
      {"Let>RP_WINDOWMODE=0\nLet>RP_WAIT=1", platform::ssHidden, platform::StartWait::End},
      {"Let>RP_WINDOWMODE=2\nLet>RP_WAIT=2", platform::ssMinimized, platform::StartWait::InputIdle},
      {"Let>RP_WINDOWMODE=3\nLet>RP_WAIT=yes", platform::ssMaximized, platform::StartWait::None},
      {"Let>RP_WINDOWMODE=4", platform::ssNormal, platform::StartWait::None},
      {"Let>RP_WINDOWMODE=max", platform::ssNormal, platform::StartWait::None},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.setup);
    fake.starts.clear();
    // The quoted %p% and the trailing ", x" must reach start() unchanged, so Run does not split
    // its parameter at commas.
    h.run(std::string(r.setup) + "\nLet>p=a b\nRun>prog.exe \"%p%\", x");
    ASSERT_EQ(fake.starts.size(), 1u);
    EXPECT_EQ(fake.starts[0].line, u"prog.exe \"a b\", x");  // the whole parameter, commas included
    EXPECT_EQ(fake.starts[0].show, r.show);
    EXPECT_EQ(fake.starts[0].wait, r.wait);
  }
}

TEST_F(ProgramTest, RunStoresTheExitCodeOrStillRunning) {
  // 4294967295 is 2^32-1. It must be printed as that unsigned number, not as -1.
  fake.outcome.exitCode = 4294967295;  // an exit code the system reports as an unsigned number
  h.run("Run>x");
  EXPECT_EQ(var(u"RP_RESULT"), u"4294967295");
  // kStillActive prints as 259. This is what a non-waiting Run stores while the program is still
  // running.
  fake.outcome.exitCode = platform::kStillActive;
  h.run("Run>x");
  EXPECT_EQ(var(u"RP_RESULT"), u"259");
}

// The stored result joins -1 and the error code, giving "-1:2". The message drops the system
// text's trailing CRLF and adds the WOW64 hint only because isWow64() is true.
TEST_F(ProgramTest, FailureMessageOfA32BitProgramOn64BitWindowsSuggestsTheWayAround) {
  fake.outcome.started = false;
  fake.outcome.error = 2;
  fake.outcome.message = u"The system cannot find the file specified.\r\n";
  fake.wow64 = true;
  h.run("Run>calc.exe");
  EXPECT_EQ(var(u"RP_RESULT"), u"-1:2");
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_EQ(reported(h.messages()[0]),
            u"Error Executing calc.exe (2:The system cannot find the file specified.). On Win64 if trying to run a 64 "
            u"bit system process try bypassing file system redirection with RP_WIN64PROCESS or referring to "
            u"SYS_NATIVE.");
}

// The order log shows redirection turned off just before the start and turned back on after it.
// RP_WIN64PROCESS reads 0 once Run returns.
TEST_F(ProgramTest, RunBypassesRedirectionOnlyForTheStart) {
  h.run("Let>RP_WIN64PROCESS=1\nRun>x");
  EXPECT_EQ(fake.calls, (std::vector<ustr>{u"off", u"start", u"on"}));
  EXPECT_EQ(var(u"RP_WIN64PROCESS"), u"0");
}

TEST_F(ProgramTest, ElevatedRunSplitsProgramAndParameters) {
  // The fake file system holds this path in upper case. The unquoted row that names it in lower
  // case is still taken as one existing file, blank included.
  h.fp.files.files[u"C:\\WORK\\MY TOOL.EXE"] = "";
  struct Row {
    const char* line;
    const char* file;
    const char* params;
  } rows[] = {
      {R"("C:\Program Files\x.exe" -a "b c")", R"("C:\Program Files\x.exe")", R"(-a "b c")"},
      {R"(C:\tools\x.exe /q  /r)", R"(C:\tools\x.exe)", R"(/q  /r)"},
      {R"(C:\work\my tool.exe)", R"(C:\work\my tool.exe)", ""},  // an existing file keeps its blank
      {R"(x.exe)", R"(x.exe)", ""},
  };
  // An unquoted line splits at its first blank. Row 2 shows that the blanks inside the parameters
  // are kept as written.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    fake.shell.clear();
    h.run(std::string("Let>RP_ADMIN=1\nRun>") + r.line);
    ASSERT_EQ(fake.shell.size(), 1u);
    EXPECT_EQ(fake.shell[0].file, fromUtf8(r.file));
    EXPECT_EQ(fake.shell[0].parameters, fromUtf8(r.params));
    EXPECT_TRUE(fake.shell[0].elevate);
  }
  EXPECT_TRUE(fake.starts.empty());
  EXPECT_EQ(var(u"RP_RESULT"), u"RP_RESULT");  // not set by an elevated start
  fake.shellWaited.clear();
  // With RP_WAIT set, the elevated start receives a wait callback.
  h.run("Let>RP_ADMIN=1\nLet>RP_WAIT=1\nRun>x.exe");
  EXPECT_EQ(fake.shellWaited, (std::vector<bool>{true}));
}

// Splitting happens after %f% is expanded. "C:\x,y,z" becomes the file "C:\x,y" with the
// parameters "z". The empty ExecuteFile is not passed to shellStart at all.
TEST_F(ProgramTest, ExecuteFileSplitsAtTheLastComma) {
  h.run("Let>f=C:\\a\nExecuteFile>%f%,b.txt\nExecuteFile>C:\\x,y,z\nExecuteFile>C:\\only.txt\nExecuteFile>");
  ASSERT_EQ(fake.shell.size(), 3u);  // an empty file starts nothing
  EXPECT_EQ(fake.shell[0].file, u"C:\\a");
  EXPECT_EQ(fake.shell[0].parameters, u"b.txt");
  EXPECT_EQ(fake.shell[1].file, u"C:\\x,y");
  EXPECT_EQ(fake.shell[1].parameters, u"z");
  EXPECT_EQ(fake.shell[2].file, u"C:\\only.txt");
  EXPECT_EQ(fake.shell[2].parameters, u"");
  EXPECT_FALSE(fake.shell[0].elevate);
  EXPECT_EQ(fake.shellWaited, (std::vector<bool>{false, false, false}));
}

// Each SHU mode maps to one exitWindows flag value: 0→1, 1→2, 2→0, 3→5, 4→6 and 5→4. Mode 9 gives
// 0 and the non-numeric "x" gives 1. In every row "after" stays unset, so the script stops at SHU.
TEST_F(ProgramTest, ShutdownModesStopTheScriptFirst) {
  struct Row {
    const char* mode;
    unsigned flags;
  } rows[] = {{"0", 1}, {"1", 2}, {"2", 0}, {"3", 5}, {"4", 6}, {"5", 4}, {"9", 0}, {"x", 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    fake.exitFlags.clear();
    h.run(std::string("SHU>") + r.mode + "\nLet>after=1");
    EXPECT_EQ(fake.exitFlags, (std::vector<unsigned>{r.flags}));
    EXPECT_EQ(var(u"after"), u"after");
  }
  // Without the privilege, exitWindows is never called and exactly one message is shown.
  fake.privilege = false;
  fake.exitFlags.clear();
  h.run("SHU>1");
  EXPECT_TRUE(fake.exitFlags.empty());
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_EQ(reported(h.messages()[0]), u"Unable to modify security rights for shutdown privileges.");
}

// A failed conversation stores the marker text in the variable. Neither DDERequest nor DDEPoke
// reports a message in that case.
TEST_F(ProgramTest, DdeRequestStoresTheItemOrTheMarker) {
  h.run("DDERequest>srv,topic,item,v,ignored");
  EXPECT_EQ(var(u"v"), u"served");
  fake.dde = platform::DdeStatus::NoConversation;
  h.run("DDERequest>srv,topic,item,v,ignored\nDDEPoke>srv,topic,item,data");
  EXPECT_EQ(var(u"v"), u"DDE_SERVICE_INVALID");
  EXPECT_TRUE(h.messages().empty());
}

// Names compare without regard to case, and backslash counts the same as slash. A name must equal
// either the whole executable path or its file name. A partial path, a name without its extension,
// a longer file name or an empty name does not match.
TEST_F(ProgramTest, ProcessNamesMatchTheFileNameOrTheWholeExecutable) {
  struct Row {
    const char* executable;
    const char* name;
    bool match;
  } rows[] = {
      {"notepad.exe", "NOTEPAD.EXE", true},
      {"C:\\Windows\\notepad.exe", "notepad.exe", true},
      {"C:\\Windows\\notepad.exe", "c:\\windows\\NOTEPAD.exe", true},
      {"/usr/bin/sleep", "sleep", true},
      {"/usr/bin/sleep", "\\usr\\bin\\sleep", true},
      {"notepad.exe", "notepad", false},
      {"mynotepad.exe", "notepad.exe", false},
      {"C:\\Windows\\notepad.exe", "Windows\\notepad.exe", false},
      {"notepad.exe", "", false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(system::processNameMatches(fromUtf8(r.executable), fromUtf8(r.name)), r.match)
        << r.executable << " / " << r.name;
}

// The fake list holds a.exe and A.EXE as separate entries. Name matching finds both: PRO answers
// True, GetProcessIDs stores ids 120 and 4000, and KillProcess ends both in list order.
TEST_F(ProgramTest, ProcessListCommandsOnTheList) {
  fake.entries = {{4, u"System"}, {120, u"a.exe"}, {300, u"b.exe"}, {4000, u"A.EXE"}};
  h.run("PRO>a.exe,p\nPRO>c.exe,q\nGetProcessIDs>a.exe,ids\nGetProcessIDs>c.exe,none\nKillProcess>A.exe");
  EXPECT_EQ(var(u"p"), u"True");
  EXPECT_EQ(var(u"q"), u"False");
  EXPECT_EQ(var(u"ids_1"), u"120");
  EXPECT_EQ(var(u"ids_2"), u"4000");
  EXPECT_EQ(var(u"ids_COUNT"), u"2");
  EXPECT_EQ(var(u"none_COUNT"), u"none_COUNT");
  EXPECT_EQ(fake.terminated, (std::vector<platform::ProcessId>{120, 4000}));
  fake.terminated.clear();
  // $FF is read as hexadecimal 255. "b.exe 1" is neither a number nor a listed name, so nothing is
  // terminated for it.
  h.run("KillProcess>300\nKillProcess>$FF\nKillProcess>b.exe 1");
  EXPECT_EQ(fake.terminated, (std::vector<platform::ProcessId>{300, 255}));
}

// The window title pattern finds handle 7, and the fake maps it to 70000. The exe value comes from
// executablePath() when that returns a path.
TEST_F(ProgramTest, GetWindowProcessFindsTheOwnerOfAWindow) {
  h.fp.windows.windows = {{7, 0, u"Target Window", u"TargetClass"}};
  fake.entries = {{70000, u"target.exe"}};
  fake.path = u"C:\\apps\\target.exe";
  h.run("GetWindowProcess>Target*,pid,exe");
  EXPECT_EQ(var(u"pid"), u"70000");
  EXPECT_EQ(var(u"exe"), u"C:\\apps\\target.exe");
  fake.path.clear();  // the path cannot be read: the list's name stands in
  h.run("Let>WIN_USEHANDLE=1\nGetWindowProcess>7,pid,exe");
  EXPECT_EQ(var(u"pid"), u"70000");
  EXPECT_EQ(var(u"exe"), u"target.exe");
}

// With parameter 1 the wait ends at the third pump, when host.input becomes 2. The tray animation
// is held and then released, and foreground input is attached and then detached.
TEST_F(ProgramTest, WaitReadyWaitsForTheIdleCounters) {
  FakeHost host;
  h.rt.host = &host;
  int pumps = 0;
  h.fp.pump.onPump = [&] {
    if (++pumps == 3) host.input = 2;
    if (pumps == 6) host.inputOrPaint = 10;
  };
  h.run("WaitReady>1");
  EXPECT_EQ(pumps, 3);
  EXPECT_EQ(host.holds, (std::vector<bool>{true, false}));
  EXPECT_EQ(fake.calls, (std::vector<ustr>{u"attach", u"detach"}));

  // Here input stays 0, so only inputOrPaint, set at the sixth pump, ends the wait.
  pumps = 0;
  host.input = 0;
  h.run("WaitReady>0");
  EXPECT_EQ(pumps, 6);

  // inputOrPaint is still 10 from the previous run. The single attach with no detach shows the
  // wait stops right after attachForegroundInput() returns false.
  fake.foregroundOther = false;  // the program's own window is in front: nothing to wait for
  fake.calls.clear();
  pumps = 0;
  h.run("WaitReady>0");
  EXPECT_EQ(fake.calls, (std::vector<ustr>{u"attach"}));
}

}  // namespace
