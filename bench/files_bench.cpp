// ReadLn over every line of a file, as a script's loop does it: the time per line must not grow with
// the file, so a ten times longer file takes about ten times as long.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench.h"
#include "interp/handlers.h"
#include "interp/run.h"
#include "platform/fake/fake_platform.h"
#include "platform/file_ops.h"
#include "system/file_handlers.h"
#include "vars/params.h"

namespace cx::bench {

namespace {

namespace fs = std::filesystem;

// The file is written and closed inside the block, so the timed reads see all of it. Each line
// ends in CRLF.
double readAllLines(interp::RunContext& ctx, interp::Handler readLn, const fs::path& file, int lines) {
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 1; i <= lines; ++i) out << "line " << i << " of the benchmark file, some text to read\r\n";
  }
  const ustr name = fromUtf8(file.string());
  const auto start = std::chrono::steady_clock::now();
  // Asks for line i by its 1-based number on every call, as a script's loop does. The cost of
  // finding line i is therefore part of each call.
  for (int i = 1; i <= lines; ++i) readLn(ctx, name + u"," + toDecimal(i) + u",L");
  const double seconds = secondsSince(start);
  const ustr last = vars::resolveParam(ctx, u"L");
  // A wrong last line is only printed. The time is still returned and reported.
  if (last != u"line " + toDecimal(lines) + u" of the benchmark file, some text to read")
    std::printf("files: wrong last line: %s\n", toUtf8(last).c_str());
  return seconds;
}

void filesBench() {
  platform::fake::FakePlatform fp;
  platform::Platform& real = platform::systemPlatform();
  // File services are the real ones, so ReadLn reads the file just written. Other services stay
  // fake.
  fp.platform.files = real.files;
  fp.platform.fileOps = real.fileOps;
  interp::Runtime rt{fp.platform};
  interp::HandlerRegistry registry;
  registry.add(system::fileTextHandlers());
  interp::Interpreter interpreter{rt};
  rt.handlers = &registry;
  rt.runner = &interpreter;
  interp::RunRequest req;
  req.text = u"Let>L=";
  req.topLevel = true;
  // A top-level run of "Let>L=" leaves a context that already has L, the variable each ReadLn
  // writes.
  interpreter.run(req);
  interp::RunContext& ctx = *interpreter.lastContext();

  const fs::path dir =
      fs::temp_directory_path() /
      ("cxbench-files-" + std::to_string(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())));
  fs::create_directories(dir);
  const interp::Handler readLn = registry.find("cxReadLn");
  const double small = readAllLines(ctx, readLn, dir / "small.txt", 10000);
  // Ten times the lines of the small file: a per-line cost that does not grow gives a ratio near
  // 10.
  const double large = readAllLines(ctx, readLn, dir / "large.txt", 100000);
  std::error_code ec;
  fs::remove_all(dir, ec);

  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f s", small);
  report("files readln 10000 lines", buf);
  std::snprintf(buf, sizeof buf, "%.3f s", large);
  report("files readln 100000 lines", buf);
  // The target of 15 leaves room above the ideal 10. A ReadLn that scanned from the file's start
  // on every call would grow quadratically, giving about 100.
  std::snprintf(buf, sizeof buf, "%.1f (target <= 15)", large / small);
  report("files readln ratio", buf);
}

// Runs the benchmark under the name "files".
static cx::bench::Registrar r("files", &filesBench);

}  // namespace

}  // namespace cx::bench
