// Polled events and attached handlers, with the real polling thread.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "events/attached_handlers.h"
#include "events/event_list.h"
#include "platform/desktop_extras.h"
#include "script_harness.h"

using namespace cx;
using namespace cx::test;

namespace {

// A folder that exists and a name that does not, for conditions that always hold.
struct EventFiles {
  std::string dir;
  EventFiles() {
    static int made = 0;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir = (std::filesystem::temp_directory_path() / ("cx_events_" + std::to_string(stamp) + "_" + std::to_string(++made)))
              .string();
    std::filesystem::create_directories(dir);
  }
  ~EventFiles() { std::filesystem::remove_all(dir); }
  std::string missing() const { return dir + "/missing.txt"; }
};

// Each loop line of a waiting script gives the polling thread time, so that tests do not depend on
// how fast the fake clock runs. A sleep shorter than a millisecond returns at once on Windows, so the
// pause is waited out on the steady clock.
void slowLines(ScriptHarness& h) {
  h.fp.pump.onTick = [] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
  };
  h.fp.pump.onPump = h.fp.pump.onTick;
}

// Loops until the variable reaches the count (at most about 20 seconds of loop lines).
std::string waitFor(const char* var, int count) {
  return std::string("Let>guard=0\nLabel>wait\nLet>guard=guard+1\nIf>{(%") + var + "%>=" +
         std::to_string(count) + ") OR (%guard%>100000)}\nGoto>done\nEndIf\nGoto>wait\nLabel>done\n";
}

}  // namespace

TEST(Events, AHeldConditionRunsItsSubroutineAgainAndAgainOnTheMainThread) {
  EventFiles f;
  ScriptHarness h;
  slowLines(h);
  const std::string script = "Let>n=0\nONEvent>FILE_EXISTS," + f.dir + ",,Hit\n" + waitFor("n", 3) +
                             "If>n>2\nSOWrite>again\nEndIf\nExit>0\nSRT>Hit\nLet>n=n+1\nEND>Hit\n";
  EXPECT_EQ(toUtf8(h.run(script)), "again");
  EXPECT_TRUE(h.messages().empty()) << toUtf8(h.messages().front());
}

TEST(Events, TheLaterOfTwoHoldingEventsRunsAndTheSameTripleReplacesTheSubroutine) {
  EventFiles f;
  ScriptHarness h;
  slowLines(h);
  // First is replaced by SubA before its file exists; SubB is registered later, so while both hold it
  // runs, until it removes its own subroutine.
  const std::string flag = f.dir + "/flag.txt";
  const std::string script = "Let>seq=\nLet>b=0\nLet>a=0\n"
                             "ONEvent>FILE_EXISTS," + flag + ",,First\n"
                             "ONEvent>file_exists," + flag + ",,SubA\n"
                             "ONEvent>FILE_NOTEXISTS," + f.missing() + ",,SubB\n"
                             "WriteLn>" + flag + ",r,x\n" +
                             waitFor("a", 2) + "SOWrite>%seq%\nExit>0\n"
                             "SRT>First\nLet>seq=%seq%F;\nEND>First\n"
                             "SRT>SubA\nLet>seq=%seq%A;\nLet>a=a+1\nIf>a=2\nONEvent>FILE_EXISTS," + flag + ",,\nEndIf\nEND>SubA\n"
                             "SRT>SubB\nLet>seq=%seq%B;\nLet>b=b+1\nIf>b=2\nONEvent>FILE_NOTEXISTS," + f.missing() +
                             ",,\nEndIf\nEND>SubB\n";
  EXPECT_EQ(toUtf8(h.run(script)), "B;B;A;A;");
}

TEST(Events, ExitInAHandlerEndsTheWholeRunWithItsCode) {
  EventFiles f;
  for (const char* wait : {"", "Wait>30\n"}) {  // between lines and inside a wait
    SCOPED_TRACE(wait);
    ScriptHarness h;
    slowLines(h);
    const std::string script = "ONEvent>FILE_EXISTS," + f.dir + ",,Quit\n" + wait + waitFor("never", 1) +
                               "SOWrite>not reached\nSRT>Quit\nSOWrite>in handler\nExit>7\nEND>Quit\n";
    EXPECT_EQ(toUtf8(h.run(script)), "in handler");
    EXPECT_EQ(h.rt.exitCode, 7);
  }
}

TEST(Events, EventsRunDuringAWait) {
  EventFiles f;
  ScriptHarness h;
  slowLines(h);
  const std::string script = "Let>n=0\nONEvent>FILE_NOTEXISTS," + f.missing() +
                             ",,Hit\nWait>2\nIf>n>0\nSOWrite>ran\nEndIf\nExit>0\nSRT>Hit\nLet>n=n+1\nEND>Hit\n";
  EXPECT_EQ(toUtf8(h.run(script)), "ran");
}

TEST(Events, CustomEventsRunTheirConditionThenTheirSubroutine) {
  ScriptHarness h;
  slowLines(h);
  // The second parameter of CUSTOM is taken as written: the variable is read at each poll.
  const std::string script = "Let>checks=0\nLet>fired=0\nONEvent>CUSTOM,Check,ready,Fire\n" + waitFor("fired", 1) +
                             "SOWrite>%fired%\nExit>0\n"
                             "SRT>Check\nLet>checks=checks+1\nLet>ready=FALSE\nIf>checks=3\nLet>ready=true\nEndIf\nEND>Check\n"
                             "SRT>Fire\nLet>fired=fired+1\nEND>Fire\n";
  EXPECT_EQ(toUtf8(h.run(script)), "1");
}

TEST(Events, RunsThatEndWhileAPollIsPendingNeverWait) {
  EventFiles f;
  for (int i = 0; i < 200; ++i) {
    ScriptHarness h;
    h.run("ONEvent>FILE_EXISTS," + f.dir + ",,Hit\nLet>x=1\nSRT>Hit\nEND>Hit\n");
  }
}

TEST(Events, MissingFieldsAreReported) {
  runScriptRows(std::initializer_list<ScriptRow>{
      {"ONEvent>TIME,0930,Sub", "", "Missing parameters in function call."},
      {"AddTrayHandler>icon,OnClick", "", "Missing parameters in function call."},
      {"AddDialogHandler>d,o,OnClick", "", "Missing parameters in function call."},
  });
}

TEST(Events, KeyModifierCodes) {
  using events::Modifiers;
  const Modifiers none, shift{true}, ctrlAlt{false, true, true}, all{true, true, true, false}, win{false, false, false, true};
  struct Row {
    const char* code;
    Modifiers m;
    bool holds;
  } rows[] = {
      {"0", none, true},     {"0", shift, false},   {"1", shift, true},  {"1", none, false},
      {"5", ctrlAlt, true},  {"2", ctrlAlt, true},  {"4", ctrlAlt, false}, {"7", all, true},
      {"6", all, true},      {"8", win, true},      {"8", all, false},   {"9", all, false},
      {"", none, false},     {"01", none, false},
  };
  for (const auto& r : rows) EXPECT_EQ(events::modifiersMatch(U(r.code), r.m), r.holds) << r.code;
}

namespace {

class FakeExtras : public platform::DesktopExtras {
 public:
  bool supported() override { return true; }
  int addTrayIcon(uview, uview hint) override {
    hints.emplace_back(hint);
    return int(hints.size());
  }
  bool setTrayHint(int id, uview hint) override {
    hints.at(size_t(id - 1)) = ustr(hint);
    return true;
  }
  bool setTrayPicture(int, uview) override { return true; }
  bool showTrayIcon(int, bool) override { return true; }
  void removeTrayIcon(int id) override { removed.push_back(id); }
  int popupMenu(int, int, const std::vector<ustr>&) override { return -1; }
  bool playSound(uview, const std::function<bool()>&) override { return false; }
  bool setProgramIcon(uview, int) override { return false; }
  ustr printWindow(uint64_t, int) override { return u"no printer"; }
  std::vector<ustr> hints;
  std::vector<int> removed;
};

}  // namespace

TEST(Events, TrayHandlersGetTheirArgumentsAsTextAndTheEventsParameters) {
  ScriptHarness h;
  FakeExtras extras;
  h.fp.platform.extras = &extras;
  // The user clicks the icon while the script runs its loop.
  bool clicking = false;
  h.fp.pump.onTick = [&] {
    if (!extras.hints.empty() && extras.onTrayEvent && !clicking) {
      clicking = true;
      extras.onTrayEvent(1, u"OnMouseDown", {u"0", u"4", u"10", u"20"});
      clicking = false;
    }
  };
  // An argument holding a line break and "Let>" stays text.
  const char* script =
      "Let>n=0\nAddTrayIcon>,Tray1,first hint\nModTrayIcon>tray1,,,1\n"
      "Let>sub=Clicked(a%CRLF%Let>hacked=1,b)\n"
      "AddTrayHandler>TRAY1,OnMouseDown,%sub%\n"
      "Label>w\nIf>n<2,w\n"
      "SOWrite>%Clicked_var_1%|%Clicked_var_2%|%Clicked_Button%,%Clicked_X%,%Clicked_Y%|%hacked%\n"
      "DelTrayIcon>tray1\nExit>0\n"
      "SRT>Clicked\nLet>n=n+1\nEND>Clicked\n";
  EXPECT_EQ(toUtf8(h.run(script)), "a\r\nLet>hacked=1|b|0,10,20|%hacked%");
  EXPECT_EQ(toUtf8(extras.hints.at(0)), "first hint");
  EXPECT_EQ(extras.removed, std::vector<int>{1});
  EXPECT_TRUE(h.messages().empty()) << toUtf8(h.messages().front());
}

TEST(Events, TrayCommandErrors) {
  runScriptRows(std::initializer_list<ScriptRow>{
      {"AddTrayIcon>a.ico,Icon,Hint,extra", "", "Missing parameters in AddTrayIcon"},
      {"AddTrayIcon>,Icon,Hint\nModTrayIcon>Icon,,,maybe", "", "Error in ModTrayIcon"},
      {"ModTrayIcon>Nobody,,,1", "", "Error in ModTrayIcon"},
      {"AddTrayIcon>,Icon,Hint\nAddTrayHandler>Icon,OnWhatever,Sub", "", "Error creating event: OnWhatever."},
      // An icon that does not exist: no binding and no message.
      {"AddTrayHandler>Nobody,OnClick,Sub", "", nullptr},
  });
}
