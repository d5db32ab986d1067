// What polled events cost the main script: the counting loop alone and with ten idle file and time
// events registered; and how soon a handler starts after its condition begins to hold.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/bench.h"
#include "host/handler_tables.h"
#include "interp/run.h"
#include "platform/platform.h"

namespace {

using namespace cx;

struct BenchRun {
  interp::Runtime rt{platform::systemPlatform()};
  interp::HandlerRegistry registry;
  interp::Interpreter interpreter{rt};
  BenchRun() {
    host::registerAllHandlers(registry);
    rt.handlers = &registry;
    rt.runner = &interpreter;
  }
  double run(const std::string& text) {
    interp::RunRequest req;
    req.source = interp::RunRequest::Source::Text;
    req.text = fromUtf8(text);
    const auto start = std::chrono::steady_clock::now();
    interpreter.run(req);
    return bench::secondsSince(start);
  }
};

std::string missingFile() {
  return (std::filesystem::temp_directory_path() / "cx_events_bench_missing.txt").string();
}

void eventCost() {
  const int n = 1000000;
  const std::string loop = "Let>i=0\nLabel>top\nLet>i=i+1\nIf>i<" + std::to_string(n) + ",top\nExit>0\nSRT>Never\nEND>Never\n";
  std::string events;
  for (int k = 0; k < 5; ++k) events += "ONEvent>FILE_EXISTS," + missingFile() + std::to_string(k) + ",,Never\n";
  for (int k = 0; k < 5; ++k) events += "ONEvent>TIME,25" + std::to_string(k) + "0,,Never\n";  // hours that never come
  double plain = 1e9, with = 1e9;
  for (int round = 0; round < 3; ++round) {  // best of three on a shared machine
    plain = std::min(plain, BenchRun().run(loop));
    with = std::min(with, BenchRun().run(events + loop));
  }
  bench::report("events: counting loop, seconds (no events)", std::to_string(plain));
  bench::report("events: counting loop, seconds (10 idle events)", std::to_string(with));
  bench::report("events: slowdown with 10 idle events, %", std::to_string((with / plain - 1) * 100));
}

// A file appears; the handler writes down when it started. Best and median of 20.
void handlerLatency() {
  const std::string file = missingFile() + ".latency";
  std::vector<double> ms;
  for (int k = 0; k < 20; ++k) {
    std::filesystem::remove(file);
    BenchRun b;
    std::chrono::steady_clock::time_point made;
    std::thread maker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      made = std::chrono::steady_clock::now();
      std::FILE* f = std::fopen(file.c_str(), "w");
      if (f) std::fclose(f);
    });
    const std::string script = "Let>done=0\nONEvent>FILE_EXISTS," + file +
                               ",,Hit\nLabel>w\nWait>0.001\nIf>done=0,w\nExit>0\nSRT>Hit\nLet>done=1\nEND>Hit\n";
    std::chrono::steady_clock::time_point started;
    b.run(script);
    started = std::chrono::steady_clock::now();  // upper bound: the run ends right after the handler
    maker.join();
    ms.push_back(std::chrono::duration<double, std::milli>(started - made).count());
  }
  std::sort(ms.begin(), ms.end());
  std::filesystem::remove(file);
  bench::report("events: handler start after its condition, ms (best)", std::to_string(ms.front()));
  bench::report("events: handler start after its condition, ms (median)", std::to_string(ms[ms.size() / 2]));
}

// Both under one name: "scripts/bench.sh events" prints the cost and the latency.
cx::bench::Registrar reg1("events", &eventCost);
cx::bench::Registrar reg2("events", &handlerLatency);

}  // namespace
