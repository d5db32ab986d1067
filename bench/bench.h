// A small benchmark harness: each benchmark file registers a function that measures and prints its
// figures with report(). Run everything with scripts/bench.sh.
#pragma once
#include <chrono>
#include <string>

namespace cx::bench {

using BenchFn = void (*)();

struct Registrar {
  Registrar(const char* name, BenchFn fn);
};

// Prints "name: figure" on one line.
void report(const std::string& name, const std::string& figure);

inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Resident memory of the process in bytes (0 when unknown).
size_t residentBytes();

// Processor time of this process in seconds: the machine that runs the benchmarks is shared, and wall
// time would count the time other processes had the processor.
double cpuSeconds();

// A fine clock for timing short steps: processor time natively; on Windows the performance counter
// (wall time), as process times advance there in steps of 10-16 ms, too coarse for a ratio of short
// runs. Take the best of several runs with it: other processes only ever add time.
double fineSeconds();
// "cpu" or "wall": what fineSeconds measures, for the printed figures.
const char* fineClockName();

}  // namespace cx::bench
