// The line cycle's speed: a counting loop of Let and an If that jumps back to a label, a million
// times; and the cost of a jump in a long script against a short one.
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

double runScript(const std::string& text, int lines) {
  interp::Runtime rt(platform::systemPlatform());
  interp::HandlerRegistry registry;
  host::registerAllHandlers(registry);
  rt.handlers = &registry;
  interp::Interpreter interpreter(rt);
  rt.runner = &interpreter;
  interp::RunRequest req;
  req.source = interp::RunRequest::Source::Text;
  req.text = fromUtf8(text);
  auto start = std::chrono::steady_clock::now();
  interpreter.run(req);
  double s = bench::secondsSince(start);
  (void)lines;
  return s;
}

constexpr const char* kPythonLoop =
    "python3 -c \"import time\nt=time.perf_counter()\ni=0\nwhile True:\n    i=i+1\n    if not i<1000000: break\nprint(time.perf_counter()-t)\" 2>/dev/null";

std::string countingLoop(int n, int padding) {
  std::string s = "Let>i=0\nLabel>top\nLet>i=i+1\nIf>i<" + std::to_string(n) + ",top\n";
  for (int k = 0; k < padding; ++k) s += "// padding line " + std::to_string(k) + "\n";
  return s;
}

void lineRate() {
  const int n = 1000000;
  double t = runScript(countingLoop(n, 0), 2 * n);
  bench::report("line cycle: lines per second", std::to_string(static_cast<long long>(2.0 * n / t)));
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
  if (py > 0) bench::report("line cycle: time / Python 3 time for the same loop", std::to_string(t / py));
  const int jumps = 100000;
  double shortScript = runScript(countingLoop(jumps, 100), 2 * jumps);
  double longScript = runScript(countingLoop(jumps, 10000), 2 * jumps);
  bench::report("jump cost: 10,000-line script / 100-line script", std::to_string(longScript / shortScript));
}

cx::bench::Registrar reg("lines", &lineRate);

}  // namespace
