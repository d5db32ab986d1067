/*
 * Keeps a list of benchmarks and runs those named on the command line. Each benchmark file adds
 * itself through a static Registrar before main starts. The helpers print each figure as one
 * "name: figure" line and give the clocks and resident memory that the benchmarks measure.
 */
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/bench.h"

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#else
#include <unistd.h>

#include <fstream>
#endif

namespace cx::bench {

namespace {
struct Entry {
  const char* name;
  BenchFn fn;
};
std::vector<Entry>& entries() {
  // A function-local static is built on first use, so a Registrar in any other file's static
  // initializer finds the list ready whatever order the files initialize in.
  static std::vector<Entry> e;
  return e;
}
}  // namespace

Registrar::Registrar(const char* name, BenchFn fn) { entries().push_back({name, fn}); }

void report(const std::string& name, const std::string& figure) {
  std::printf("%s: %s\n", name.c_str(), figure.c_str());
  std::fflush(stdout);
}

double cpuSeconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  // FILETIME counts 100-nanosecond ticks in two 32-bit halves; joined into one 64-bit count and
  // multiplied by 1e-7, they give seconds.
  auto ticks = [](const FILETIME& f) { return (uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
  return double(ticks(kernel) + ticks(user)) * 1e-7;
#else
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
#endif
}

double fineSeconds() {
#ifdef _WIN32
  LARGE_INTEGER now, frequency;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) / double(frequency.QuadPart);
#else
  // Off Windows the fine clock is processor time, not wall time, which is why fineClockName says
  // "cpu" there.
  return cpuSeconds();
#endif
}

const char* fineClockName() {
#ifdef _WIN32
  return "wall";
#else
  return "cpu";
#endif
}

size_t residentBytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS c{};
  return GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c) ? c.WorkingSetSize : 0;
#else
  std::ifstream f("/proc/self/statm");
  size_t pages = 0, resident = 0;
  f >> pages >> resident;
  // The second field of statm is the resident page count; times the page size it gives bytes, and
  // 0 when the file cannot be read.
  return resident * size_t(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace cx::bench

// Usage: corvex_bench [name...]   (no name: every benchmark)
int main(int argc, char** argv) {
  for (const auto& e : cx::bench::entries()) {
    // With no arguments every entry runs; otherwise an entry runs when any argument equals its
    // name exactly. Entries run in the order they registered.
    bool wanted = argc < 2;
    for (int i = 1; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], e.name) == 0;
    if (wanted) e.fn();
  }
  return 0;
}
