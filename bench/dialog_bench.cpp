// Defining a dialog of 200 controls and showing it, in each notation: the whole Dialog> block read,
// every window made, the handle variables published, and Show> (without waiting) run.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench.h"
#include "bench/bench_window.h"
#include "host/handler_tables.h"
#include "interp/run.h"
#include "platform/fake/fake_platform.h"

namespace cx::bench {

namespace {

// Without a desktop a dialog is only read and checked: showing it is not supported there.
#ifdef _WIN32
const std::string kShow = "Show>";
#else
const std::string kShow = "// ";
#endif

std::string keywordBlock(int controls, bool show = true) {
  std::string s = "Dialog>K\r\nCAPTION=Bench\r\nWIDTH=800\r\nHEIGHT=600\r\n";
  for (int i = 0; i < controls; ++i) {
    const std::string n = std::to_string(i), x = std::to_string(10 + (i % 10) * 75), y = std::to_string(10 + (i / 10) * 25);
    switch (i % 4) {
      case 0: s += "EDIT=e" + n + "," + x + "," + y + ",70,text " + n + "\r\n"; break;
      case 1: s += "BUTTON=B" + n + "," + x + "," + y + ",70,22," + n + "\r\n"; break;
      case 2: s += "CHECKBOX=c" + n + ",C" + n + "," + x + "," + y + ",70,TRUE\r\n"; break;
      default: s += "LISTBOX=l" + n + "," + x + "," + y + ",70,22,a%CRLF%b\r\n"; break;
    }
  }
  return s + "EndDialog>K\r\n" + (show ? kShow : "// ") + "K\r\n";
}

std::string formBlock(int controls, bool show = true) {
  std::string s = "Dialog>F\r\nobject F: TForm\r\n  Caption = 'Bench'\r\n  ClientWidth = 800\r\n  ClientHeight = 600\r\n";
  for (int i = 0; i < controls; ++i) {
    const std::string n = std::to_string(i), x = std::to_string(10 + (i % 10) * 75), y = std::to_string(10 + (i / 10) * 25);
    static const char* const kClasses[] = {"TEdit", "tCXButton", "TCheckBox", "tCXListBox"};
    s += "  object C" + n + ": " + kClasses[i % 4] + "\r\n    Left = " + x + "\r\n    Top = " + y +
         "\r\n    Width = 70\r\n    Height = 22\r\n";
    if (i % 4 == 3) s += "    Items.Strings = (\r\n      'a'\r\n      'b')\r\n";
    else s += "    Caption = 'C" + n + "'\r\n";
    s += "  end\r\n";
  }
  return s + "end\r\nEndDialog>F\r\n" + (show ? kShow : "// ") + "F\r\n";
}

struct Times {
  double wall = 0, cpu = 0;
};

Times runOnce(const std::string& script) {
  platform::fake::FakePlatform fp;
  interp::Runtime rt{fp.platform};
  interp::HandlerRegistry registry;
  host::registerAllHandlers(registry);
  interp::Interpreter interpreter{rt};
  rt.handlers = &registry;
  rt.runner = &interpreter;
  interp::RunRequest req;
  req.text = fromUtf8(script);
  req.topLevel = true;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = cpuSeconds();
  interpreter.run(req);  // the run's end closes the dialog; that is counted too
  const Times t{secondsSince(start), cpuSeconds() - cpuStart};
  if (!fp.dialogs.shown.empty()) std::printf("dialogs: %s\n", toUtf8(fp.dialogs.shown[0].text).c_str());
  return t;
}

void dialogBench() {
  for (const auto& [name, script] : {std::pair{"define and show 200 controls, keyword", keywordBlock(200)},
                                     std::pair{"define and show 200 controls, form text", formBlock(200)},
                                     std::pair{"define 200 controls, keyword", keywordBlock(200, false)},
                                     std::pair{"define 200 controls, form text", formBlock(200, false)},
                                     std::pair{"define and show 1 control, keyword", keywordBlock(1)}}) {
    runOnce(script);  // the first run registers window classes and loads the controls' code
    // Under Wine most of the wall time is spent in the window server and in waiting for the processor
    // on a shared machine; the process's own processor time shows what this program spends.
    Times best{1e9, 1e9};
    for (int i = 0; i < 5; ++i) {
      const Times t = runOnce(script);
      best.wall = std::min(best.wall, t.wall);
      best.cpu = std::min(best.cpu, t.cpu);
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.1f ms wall, %.1f ms cpu (target <= 200)", best.wall * 1000, best.cpu * 1000);
    report(std::string("dialogs ") + name, buf);
  }
  // The same 200 controls made by the system's calls alone, with no code of ours: what any program pays
  // for real controls here (under Wine most of it is the window server's).
  double bare = 1e9;
  for (int i = 0; i < 6; ++i) {
    const double ms = bareControlsMilliseconds(200);
    if (ms < 0) return;
    if (i) bare = std::min(bare, ms);
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.1f ms wall (no code of ours: the floor for real controls)", bare);
  report("dialogs create, show and destroy 200 plain controls", buf);
}

static cx::bench::Registrar r("dialogs", &dialogBench);

}  // namespace

}  // namespace cx::bench
