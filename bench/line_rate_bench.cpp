// The line cycle's speed: a counting loop of Let and an If that jumps back to a label, a million
// times; a loop that fills an array of a million elements and reads each one back into a string
// command; a loop of string commands on a 100-character text; and the cost of a jump in a long script
// against a short one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench.h"
#include "host/handler_tables.h"
#include "interp/run.h"
#include "platform/platform.h"

#ifdef _WIN32
#define popen _popen
#define pclose _pclose
#endif

namespace {

using namespace cx;

struct Timing {
  double wall = 0, cpu = 0;
};

Timing runScript(const std::string& text) {
  interp::Runtime rt(platform::systemPlatform());
  interp::HandlerRegistry registry;
  host::registerAllHandlers(registry);
  rt.handlers = &registry;
  interp::Interpreter interpreter(rt);
  rt.runner = &interpreter;
  interp::RunRequest req;
  req.source = interp::RunRequest::Source::Text;
  req.text = fromUtf8(text);
  const double cpu = bench::cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  interpreter.run(req);
  return {bench::secondsSince(start), bench::cpuSeconds() - cpu};
}

// The machine is shared: other processes only ever add time, so the best of a few runs is the figure.
Timing best(const std::string& text, int runs) {
  Timing b{1e300, 1e300};
  for (int k = 0; k < runs; ++k) {
    const Timing t = runScript(text);
    b.wall = std::min(b.wall, t.wall);
    b.cpu = std::min(b.cpu, t.cpu);
  }
  return b;
}

std::string rate(double lines, const Timing& t) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.0f (wall %.3f s; %.0f by processor time, %.3f s)", lines / t.wall, t.wall,
                lines / t.cpu, t.cpu);
  return buf;
}

constexpr const char* kPythonLoop =
    "python3 -c \"import time\nb=1e9\nfor r in range(5):\n    t=time.perf_counter()\n    i=0\n    while True:\n"
    "        i=i+1\n        if not i<1000000: break\n    b=min(b,time.perf_counter()-t)\nprint(b)\" 2>/dev/null";

std::string countingLoop(int n, int padding) {
  std::string s = "Let>i=0\nLabel>top\nLet>i=i+1\nIf>i<" + std::to_string(n) + ",top\n";
  for (int k = 0; k < padding; ++k) s += "// padding line " + std::to_string(k) + "\n";
  return s;
}

// Fills a_1 ... a_n, then reads each element back through MidStr: three lines an element each way.
std::string arrayLoop(int n) {
  const std::string count = std::to_string(n);
  return "Let>i=0\nLabel>fill\nLet>i=i+1\nLet>a_%i%=item%i%\nIf>i<" + count +
         ",fill\nLet>i=0\nLabel>read\nLet>i=i+1\nMidStr>a_%i%,2,3,v\nIf>i<" + count + ",read\n";
}

// ConCat, MidStr and Position on a 100-character text, with the loop's own Let and If: six lines a turn.
std::string stringLoop(int turns) {
  const std::string text =
      "The quick brown fox jumps over the lazy dog while the cat watches from the warm window sill today!!!";
  return "Let>t=" + text + "\nLet>i=0\nLabel>top\nLet>s=t\nConCat>s,!\nMidStr>s,40,20,m\n" +
         "Position>fox,s,1,p\nLet>i=i+1\nIf>i<" + std::to_string(turns) + ",top\n";
}

void lineRate() {
  const int n = 1000000;
  const Timing t = best(countingLoop(n, 0), 3);
  bench::report("line cycle: lines per second", rate(2.0 * n, t));
  // Python 3 runs the same loop on the same machine, so the figure means something on a noisy one.
  // Under Wine the Python time is measured beside it by scripts/bench.sh and passed in.
  double py = 0;
  if (const char* given = std::getenv("CORVEX_PYTHON_LOOP_SECONDS")) py = std::atof(given);
  if (py <= 0) {
    if (FILE* p = popen(kPythonLoop, "r")) {
      if (std::fscanf(p, "%lf", &py) != 1) py = 0;
      pclose(p);
    }
  }
  if (py > 0) {
    char buf[120];
    std::snprintf(buf, sizeof buf, "%.2f (wall; %.2f by processor time; Python %.3f s; goal 4)", t.wall / py,
                  t.cpu / py, py);
    bench::report("line cycle: time / Python 3 time for the same loop", buf);
  }

  const Timing array = best(arrayLoop(n), 3);
  bench::report("array loop, 1,000,000 elements: lines per second", rate(6.0 * n, array));
  const int turns = n / 6;
  const Timing strings = best(stringLoop(turns), 3);
  bench::report("string loop, 100-character text: lines per second", rate(6.0 * turns, strings));

  const int jumps = 100000;
  const Timing shortScript = best(countingLoop(jumps, 100), 3);
  const Timing longScript = best(countingLoop(jumps, 10000), 3);
  char buf[120];
  std::snprintf(buf, sizeof buf, "%.3f (wall; %.3f by processor time)", longScript.wall / shortScript.wall,
                longScript.cpu / shortScript.cpu);
  bench::report("jump cost: 10,000-line script / 100-line script", buf);
}

cx::bench::Registrar reg("lines", &lineRate);

}  // namespace
