// Browser automation: IENavigate> plus IEWaitDocumentComplete> on a local page against the bare
// protocol doing the same navigation (Page.navigate, then the load event) on the same browser, and
// IEExtractTable> of a 1,000-row table. Needs a browser (chromium on the PATH, or BROWSER_EXE).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "browser/browser_handlers.h"
#include "browser/browser_run.h"
#include "interp/handlers.h"
#include "interp/run.h"
#include "platform/platform.h"
#include "vars/params.h"

namespace cx::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Sorts a copy and takes the element at size/2, the upper middle for an even count (index 10 of
// 20). The vector must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string fileUrl(const fs::path& p) {
  std::string s = p.generic_string();
  return s.front() == '/' ? "file://" + s : "file:///" + s;
}

// For example, 0.0123 seconds prints as "12.3 ms".
std::string ms(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f ms", seconds * 1000);
  return buf;
}

void browserBench() {
  interp::Runtime rt{platform::systemPlatform()};
  interp::HandlerRegistry registry;
  interp::Interpreter interpreter{rt};
  registry.add(browser::instanceHandlers());
  registry.add(browser::pageHandlers());
  rt.handlers = &registry;
  rt.runner = &interpreter;
  interp::RunRequest req;
  // A one-line top-level run sets headless mode and leaves a context whose variables the handlers
  // below read and write.
  req.text = u"Let>BROWSER_HEADLESS=1";
  req.topLevel = true;
  interpreter.run(req);
  interp::RunContext& ctx = *interpreter.lastContext();
  // Calls a handler directly by name, bypassing the script parser, so only the handler's own work
  // is timed.
  auto call = [&](const char* handler, const std::string& params) {
    registry.find(handler)(ctx, fromUtf8(params));
  };
  auto var = [&](const char* name) { return toUtf8(vars::resolveParam(ctx, fromUtf8(name))); };

  const fs::path dir = fs::temp_directory_path() / "corvex-browser-bench";
  fs::create_directories(dir);
  std::ofstream(dir / "page.html") << "<html><head><title>p</title></head><body><p>local page</p></body></html>";
  {
    std::ofstream big(dir / "big.html");
    big << "<html><body><table id=big>";
    // Each row has a text cell, a number and a quoted cell, so the extraction must handle quotes
    // in cell text.
    for (int i = 0; i < 1000; ++i) big << "<tr><td>row " << i << "</td><td>" << i * 7 << "</td><td>\"" << i << "\"</td></tr>";
    big << "</table></body></html>";
  }

  call("cxIECreate", "ie");
  // The code treats any value other than "0" in `ie` as no browser started, and skips the rest.
  if (var("ie") != "0") {
    report("browser", "skipped: no browser could be started");
    return;
  }
  const std::string page = fileUrl(dir / "page.html");
  const int rounds = 20;
  std::vector<double> ours, bare;
  // Two extra rounds run first and are left out of the figures.
  for (int i = 0; i < rounds + 2; ++i) {
    const auto t0 = Clock::now();
    call("cxIENavigate", "ie," + page + ",r");
    call("cxIEWaitDocumentComplete", "ie,c");
    if (i >= 2) ours.push_back(secondsSince(t0));  // the first rounds warm the page's process
  }

  // The bare protocol: a second page of the same browser, navigated and waited for by hand.
  browser::BrowserRun& run = browser::browserRun(ctx);
  call("cxIECreate", "ie2");
  // The second created instance is index 1; its session is driven by hand with the shared client.
  browser::Instance& second = run.instances.at(1);
  for (int i = 0; i < rounds + 2; ++i) {
    const auto t0 = Clock::now();
    // Cleared before each navigation, so the loop below ends on this round's load event and not on
    // a stale one.
    second.completed = false;
    run.client.send("Page.navigate", {{"url", page}}, second.sessionId);
    // Pumps in 50 ms slices until the load event is seen, or until pump returns false.
    while (!second.completed && run.client.pump(50)) {
    }
    if (i >= 2) bare.push_back(secondsSince(t0));
  }

  // Loaded once, outside the timing, so only the extraction is measured.
  call("cxIENavigate", "ie," + fileUrl(dir / "big.html") + ",r");
  const std::string out = (dir / "table.csv").string();
  std::vector<double> table;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = Clock::now();
    call("cxIEExtractTable", "ie,,0," + out + ",0,r");
    table.push_back(secondsSince(t0));
  }
  // A ratio above 1 means the handlers take longer than the bare protocol for the same navigation.
  const double a = median(ours), b = median(bare);
  char ratio[64];
  std::snprintf(ratio, sizeof ratio, "%s vs bare protocol %s (%.2fx; target <= 1.5x)", ms(a).c_str(), ms(b).c_str(),
                a / b);
  report("browser navigate+complete (median of 20)", ratio);
  report("browser IEExtractTable 1,000 rows (median of 5)", ms(median(table)) + " (target <= 200 ms), result " + var("r"));
  std::error_code ec;
  // The error_code overload keeps a failed cleanup from throwing at the end of the run.
  fs::remove_all(dir, ec);
}

}  // namespace

// Runs the benchmark under the name "browser".
static Registrar r("browser", &browserBench);

}  // namespace cx::bench
