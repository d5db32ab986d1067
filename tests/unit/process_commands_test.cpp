// Program and process commands against real processes: copies of the child tool built beside this
// test binary, each under a name no other program has, so that commands by name reach only them. Every
// process a test starts is ended by its own identifier.
#include <chrono>
#include <thread>

#include "core/paths.h"
#include "file_test_support.h"
#include "platform/processes.h"
#include "system/process_support.h"

using namespace cx;
using namespace cx::test;

namespace {

#ifdef _WIN32
constexpr const char* kExeSuffix = ".exe";
constexpr bool kWindows = true;
#else
constexpr const char* kExeSuffix = "";
constexpr bool kWindows = false;
#endif

fs::path fsPath(const ustr& scriptPath) {
  std::string s = toUtf8(scriptPath);
  if (!kWindows)
    for (auto& c : s)
      if (c == '\\') c = '/';
  return fs::u8path(s);
}

// The text of a reported error without the line it came from.
ustr reported(const ustr& message) {
  const size_t dash = message.find(u" - ");
  return dash == ustr::npos ? message : message.substr(dash + 3);
}

class ProcessTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    h.fp.platform.processes = &procs();
    static int counter = 0;
    name = "cxchild-" +
           std::to_string(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) % 1000000007) + "-" +
           std::to_string(++counter) + kExeSuffix;
    const ustr testExe = platform::systemPlatform().process->exePath();
    const fs::path tool = fsPath(extractFileDir(testExe)) / (std::string("child_tool") + kExeSuffix);
    ASSERT_TRUE(fs::exists(tool)) << tool;
    fs::copy_file(tool, root / name);
    fs::create_directory(root / "with blank");
    fs::copy_file(tool, root / "with blank" / name);
    tool_ = path(name);
  }

  void TearDown() override {
    endOurProcesses();
    FileTest::TearDown();
  }

  static platform::Processes& procs() { return platform::systemProcesses(); }

  std::vector<platform::ProcessId> ours() { return system::ProcessIdsByName(procs(), fromUtf8(name)); }

  // Ends every copy of the tool by its identifier and waits until none runs (a running program's file
  // cannot be deleted on Windows).
  void endOurProcesses() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      const auto ids = ours();
      if (ids.empty() || std::chrono::steady_clock::now() > deadline) return;
      for (auto id : ids) procs().terminate(id);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // The tool quoted as the program of a command line.
  std::string tool() { return "\"" + toUtf8(tool_) + "\""; }
  std::string at(const std::string& file) { return toUtf8(path(file)); }
  // A file as the child program itself names it: arguments reach it unchanged.
  std::string childPath(const std::string& file) { return kWindows ? at(file) : (root / file).string(); }

  // Waits for a file the child writes; the content, or empty after a generous deadline.
  std::string awaitFile(const std::string& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (exists(file)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the writer finish
        return read(file);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::string();
  }

  std::string name;  // the tool copy's file name
  ustr tool_;        // and its whole path as scripts write it
};

TEST_F(ProcessTest, RunWaitsForTheExitCode) {
  run("Let>RP_WAIT=1\nRun>" + tool() + " exit 3");
  EXPECT_EQ(var(u"RP_RESULT"), u"3");
  EXPECT_TRUE(messages().empty());
  run("Let>RP_WAIT=1\nLet>RP_WINDOWMODE=0\nRun>" + tool() + " sleep 50 exit 0");
  EXPECT_EQ(var(u"RP_RESULT"), u"0");
}

TEST_F(ProcessTest, RunOfAMissingProgramReportsTheSystemError) {
  const std::string missing = at("missing_program") + kExeSuffix;
  run("Run>" + missing + " a b");
  EXPECT_EQ(var(u"RP_RESULT"), u"-1:2");
  ASSERT_EQ(messages().size(), 1u);
  const ustr prefix = u"Error Executing " + fromUtf8(missing) + u" a b (2:";
  const ustr text = reported(messages()[0]);
  EXPECT_EQ(text.substr(0, prefix.size()), prefix) << toUtf8(text);
  EXPECT_EQ(text.back(), u')');
  EXPECT_GT(text.size(), prefix.size() + 1);  // the system's text for the error

  h.fp.dialogs.shown.clear();
  run("Let>RP_DISPLAYERROR=0\nRun>" + missing);
  EXPECT_EQ(var(u"RP_RESULT"), u"-1");
  EXPECT_TRUE(messages().empty());
}

// Quotes, blanks and backslashes of the command line reach the program as the arguments they spell,
// and nothing in them is taken as a command of its own.
TEST_F(ProcessTest, QuotedArgumentsReachTheProgramIntact) {
  const std::string program = "\"" + toUtf8(path("with blank\\" + name)) + "\"";
  run("Let>RP_WAIT=1\nRun>" + program + " args \"" + childPath("argv.txt") +
      R"(" plain "two  words" "say \"hi\"" back\slash "trail\\" "" a;b&c|d $(x) 'q' %x)");
  EXPECT_EQ(var(u"RP_RESULT"), u"0");
  EXPECT_EQ(read("argv.txt"), "plain\ntwo  words\nsay \"hi\"\nback\\slash\ntrail\\\n\na;b&c|d\n$(x)\n'q'\n%x\n");
  EXPECT_TRUE(messages().empty());
}

TEST_F(ProcessTest, StartedProcessIsFoundListedAndEndedById) {
  run("Run>" + tool() + " sleep 600000");
  EXPECT_EQ(var(u"RP_RESULT"), u"259");  // still running
  const std::string upper = toUtf8(upperAscii(fromUtf8(name)));
  run("Let>WFP_TIMEOUT=60\nWaitProcessExists>" + name + "\nLet>exists=%WFP_RESULT%\nPRO>" + upper + ",found\nPRO>" +
      at(name) + ",byPath\nGetProcessIDs>" + name + ",ids");
  EXPECT_EQ(var(u"exists"), u"TRUE");
  EXPECT_EQ(var(u"found"), u"True");
  EXPECT_EQ(var(u"byPath"), kWindows ? u"False" : u"True");  // the Windows list holds file names only
  const auto ids = ours();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(var(u"ids_COUNT"), u"1");
  EXPECT_EQ(var(u"ids_1"), toDecimalUnsigned(ids[0]));

  run("Let>WFP_TIMEOUT=60\nKillProcess>" + std::to_string(ids[0]) + "\nWaitProcessTerminated>" + name + "\nPRO>" +
      name + ",found");
  EXPECT_EQ(var(u"WFP_RESULT"), u"TRUE");
  EXPECT_EQ(var(u"found"), u"False");
  EXPECT_TRUE(ours().empty());
}

// The stop key ends the wait for a started program's end; the program itself goes on running.
TEST_F(ProcessTest, TheStopKeyEndsAWaitForAProgram) {
  int pumps = 0;
  h.fp.pump.onPump = [&] {
    if (++pumps == 50) h.rt.requestStop();
  };
  run("Let>RP_WAIT=1\nRun>" + tool() + " sleep 600000\nSOWrite>after");
  EXPECT_EQ(h.fp.console.out, u"");
  EXPECT_GE(pumps, 50);
  EXPECT_EQ(ours().size(), 1u);
}

// An identifier outside 1 .. 2^32-1 is refused; cut to its low 32 bits it would name another process.
TEST_F(ProcessTest, KillRefusesIdentifiersOutOfRange) {
  run("Run>" + tool() + " sleep 600000\nLet>WFP_TIMEOUT=60\nWaitProcessExists>" + name);
  const auto ids = ours();
  ASSERT_EQ(ids.size(), 1u);
  const std::string wrapped = std::to_string(uint64_t(ids[0]) + (uint64_t(1) << 32));
  run("Let>IGNOREERRORS=1\nKillProcess>" + wrapped + "\nLet>e1=%LAST_ERROR%\nKillProcess>0\nLet>e2=%LAST_ERROR%");
  EXPECT_EQ(var(u"e1"), fromUtf8("Invalid process identifier: " + wrapped));
  EXPECT_EQ(var(u"e2"), u"Invalid process identifier: 0");
  EXPECT_EQ(ours(), ids);
}

TEST_F(ProcessTest, KillByNameEndsEveryProcessOfThatName) {
  run("Run>" + tool() + " sleep 600000\nRun>" + tool() + " sleep 600000\nLet>WFP_TIMEOUT=60\nWaitProcessExists>" +
      name);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ours().size() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  run("GetProcessIDs>" + name + ",ids");
  EXPECT_EQ(var(u"ids_COUNT"), u"2");

  run("KillProcess>" + name + "\nLet>WFP_TIMEOUT=60\nWaitProcessTerminated>" + name + "\nGetProcessIDs>" + name +
      ",after");
  EXPECT_EQ(var(u"WFP_RESULT"), u"TRUE");
  EXPECT_EQ(var(u"after_COUNT"), u"after_COUNT");  // nothing stored when nothing matches
  EXPECT_EQ(var(u"after_1"), u"after_1");
}

TEST_F(ProcessTest, ProcessWaitsEndOnTheirTimeOut) {
  run("Let>WFP_TIMEOUT=0.2\nWaitProcessExists>" + name + "\nLet>a=%WFP_RESULT%");
  EXPECT_EQ(var(u"a"), u"FALSE");

  run("Run>" + tool() + " sleep 600000\nLet>WFP_TIMEOUT=60\nWaitProcessExists>" + name +
      "\nLet>b=%WFP_RESULT%\nLet>WFP_TIMEOUT=0.2\nWaitProcessTerminated>" + name + "\nLet>c=%WFP_RESULT%");
  EXPECT_EQ(var(u"b"), u"TRUE");
  EXPECT_EQ(var(u"c"), u"FALSE");
  EXPECT_EQ(ours().size(), 1u);
}

TEST_F(ProcessTest, StopRequestEndsAProcessWait) {
  h.fp.pump.onPump = [&] {
    if (h.fp.pump.pumps >= 5) h.rt.requestStop();
  };
  run("WaitProcessExists>" + name + "\nLet>after=1");
  EXPECT_EQ(var(u"after"), u"after");  // the script ended with the wait
}

TEST_F(ProcessTest, ExecuteFileStartsAProgramWithItsParameters) {
  // The file and its parameters are split at the last comma.
  run("ExecuteFile>" + toUtf8(tool_) + ",write \"" + childPath("out file.txt") + "\" hello");
  EXPECT_EQ(awaitFile("out file.txt"), "hello");
  EXPECT_TRUE(messages().empty());

  run("ExecuteFile>" + at("no such file.txt"));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(reported(messages()[0]).substr(0, 16), u"Error Executing ");
}

TEST_F(ProcessTest, GetWindowProcessOfNoWindowIsZero) {
  run("Let>WIN_USEHANDLE=0\nGetWindowProcess>No such window here,pid,exe\n"
      "Let>WIN_USEHANDLE=1\nGetWindowProcess>1,pid2,exe2");
  EXPECT_EQ(var(u"pid"), u"0");
  EXPECT_EQ(var(u"exe"), u"");
  EXPECT_EQ(var(u"pid2"), u"0");
  EXPECT_EQ(var(u"exe2"), u"");
}

#ifndef _WIN32
// What the native build cannot do is reported as such, once per command.
TEST_F(ProcessTest, NativeBuildReportsWhatItLacks) {
  write("doc.txt", "text");
  struct Row {
    const char* line;
    const char* message;
  } rows[] = {
      {"DDERequest>srv,topic,item,v,x", "DDE is not supported on this platform"},
      {"DDEPoke>srv,topic,item,data", "DDE is not supported on this platform"},
      {"SHU>0", "Shutdown is not supported on this platform"},
      {"Wow64DisableRedirection", "File-system redirection is not supported on this platform"},
      {"Wow64EnableRedirection", "File-system redirection is not supported on this platform"},
      {"Let>RP_ADMIN=1\nRun>/bin/true", "Elevated start is not supported on this platform"},
      {"ExecuteFile>doc.txt",
       "Error Executing doc.txt (1155:No application is associated with the specified file for this operation.)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    h.fp.dialogs.shown.clear();
    run(r.line);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(fromUtf8(r.message)), ustr::npos) << toUtf8(messages()[0]);
  }
  EXPECT_EQ(var(u"RP_RESULT"), u"RP_RESULT");
  run("DDERequest>srv,topic,item,v,x");
  EXPECT_EQ(var(u"v"), u"DDE_SERVICE_INVALID");
}
#else
TEST_F(ProcessTest, DdeWithoutAServerAndRedirectionOnA64BitBuild) {
  run("DDERequest>NoSuchServer,NoTopic,item,v,x\nDDEPoke>NoSuchServer,NoTopic,item,data\n"
      "Wow64DisableRedirection\nWow64EnableRedirection");
  EXPECT_EQ(var(u"v"), u"DDE_SERVICE_INVALID");
  EXPECT_TRUE(messages().empty());
}
#endif

}  // namespace
