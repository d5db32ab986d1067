// RegEx over 1 MB of text: every match stored as an array element, through the command's own handler,
// against Python 3's re.findall on the same text as a yardstick. Two patterns: [0-9]+, and [0-9]*,
// which also matches the empty text between any two characters (a match at nearly every position).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "bench/bench.h"
#include "interp/handlers.h"
#include "interp/run.h"
#include "platform/fake/fake_platform.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::vars {
std::span<const interp::HandlerEntry> regexHandlers();
}

namespace cx::bench {
namespace {

constexpr size_t kTextBytes = size_t(1) << 20;
constexpr int kRounds = 3;

// Words, numbers and punctuation in lines, from a fixed generator so every run sees the same text.
std::string makeText() {
  std::string text;
  text.reserve(kTextBytes + 64);
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  while (text.size() < kTextBytes) {
    const uint32_t kind = next(10);
    const uint32_t len = 1 + next(8);
    for (uint32_t i = 0; i < len; ++i) text.push_back(kind < 3 ? char('0' + next(10)) : char('a' + next(26)));
    text.push_back(next(12) == 0 ? '\n' : (next(5) == 0 ? ',' : ' '));
  }
  text.resize(kTextBytes);
  return text;
}

struct Timing {
  double first = 0;  // the first round in this process
  double best = 0;   // the best of the rounds that follow, memory already mapped
};

// The glibc allocator hands large freed blocks back to the system at once, and on this kind of virtual
// machine mapping them again costs more than the work itself. The later rounds ask it to keep freed
// memory, as a long-running script's process mostly has it and as Python's object allocator does; the
// first round shows the cost without that.
class KeepFreedMemory {
 public:
  KeepFreedMemory() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
  }
  ~KeepFreedMemory() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 << 10);  // the library's defaults, for the benchmarks after this one
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
#endif
  }
};

Timing runOurs(const ustr& text, const std::string& pattern, ustr& count) {
  platform::fake::FakePlatform fp;
  interp::Runtime rt{fp.platform};
  interp::HandlerRegistry registry;
  registry.add(vars::regexHandlers());
  rt.handlers = &registry;
  auto round = [&] {
    // A fresh store each round: the elements are created, as in a script's first RegEx, not updated.
    interp::RunContext ctx(rt);
    vars::putVariable(ctx, u"T", text);
    const auto start = std::chrono::steady_clock::now();
    interp::ExecProcByName(ctx, "cxRegEx", fromUtf8(pattern) + u",T,0,M,N,0");
    const double seconds = secondsSince(start);
    count = vars::resolveParam(ctx, u"N");
    return seconds;
  };
  Timing t;
  t.first = round();
  KeepFreedMemory keep;
  t.best = 1e9;
  for (int i = 0; i < kRounds; ++i) t.best = std::min(t.best, round());
  return t;
}

// Python's first round and best of the following rounds, timed inside Python; false when it cannot run.
bool runPython(const std::string& text, const std::string& pattern, Timing& t, std::string& count) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "corvex_regex_bench.txt";
  {
    std::ofstream out(file, std::ios::binary);
    out << text;
  }
  // The rounds count comes as an argument so the program text stays plain.
  const std::string program =
      "import re,sys,time\n"
      "t=open(sys.argv[1],encoding='ascii').read()\n"
      "times=[]\n"
      "for _ in range(int(sys.argv[2])):\n"
      "  s=time.perf_counter(); m=re.findall(sys.argv[3],t); times.append(time.perf_counter()-s)\n"
      "print(times[0],min(times[1:]),len(m))";
  const std::string command = "python3 -c \"" + program + "\" \"" + file.string() + "\" " +
                              std::to_string(kRounds + 1) + " \"" + pattern + "\"";
#ifdef _WIN32
  FILE* pipe = _popen(command.c_str(), "r");
#else
  FILE* pipe = popen(command.c_str(), "r");
#endif
  bool ok = false;
  if (pipe != nullptr) {
    char line[160] = {};
    long matches = 0;
    ok = std::fgets(line, sizeof line, pipe) != nullptr &&
         std::sscanf(line, "%lf %lf %ld", &t.first, &t.best, &matches) == 3;
    count = std::to_string(matches);
#ifdef _WIN32
    _pclose(pipe);
#else
    pclose(pipe);
#endif
  }
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return ok;
}

std::string ms(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f ms", seconds * 1000);
  return buffer;
}

std::string ratio(double ours, double theirs) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2fx", ours / theirs);
  return buffer;
}

void benchPattern(const std::string& text, const std::string& pattern) {
  const std::string what = "regex 1 MB " + pattern;
  ustr count;
  const Timing ours = runOurs(ustr(text.begin(), text.end()), pattern, count);
  report(what + " matches", toUtf8(count));
  report(what + " (RegEx command, matches stored)", "first " + ms(ours.first) + ", best " + ms(ours.best));
  Timing python;
  std::string pyCount;
  if (!runPython(text, pattern, python, pyCount)) {
    report(what + " (python3 re.findall)", "python3 unavailable");
    return;
  }
  report(what + " (python3 re.findall)",
         "first " + ms(python.first) + ", best " + ms(python.best) + ", " + pyCount + " matches");
  report(what + " ours / python (target <= 3x)",
         "first " + ratio(ours.first, python.first) + ", best " + ratio(ours.best, python.best));
}

void regexBench() {
  const std::string text = makeText();
  benchPattern(text, "[0-9]+");
  benchPattern(text, "[0-9]*");
}

static Registrar registrar("regex", &regexBench);

}  // namespace
}  // namespace cx::bench
