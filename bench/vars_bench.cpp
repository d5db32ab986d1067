// The variable store must scale linearly: filling and reading an array of a million elements may take
// at most 12 times as long as one of a hundred thousand, and a million short variables must fit in
// 200 MB. Deleting the array (DelArray) is timed too, since it once re-indexed after every element.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string_view>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "bench/bench.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "platform/fake/fake_platform.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::vars {
std::span<const interp::HandlerEntry> arrayHandlers();
}

namespace {

using namespace cx;

// A run context as a run starts it: the fixed switch records first.
struct Store {
  platform::fake::FakePlatform fp;
  interp::Runtime rt{fp.platform};
  interp::RunContext ctx{rt};
  Store() {
    vars::putGlobal(ctx, u"_LINE_NUM", u"0");
    vars::putGlobal(ctx, u"VAREXPLICIT", u"0");
    vars::putGlobal(ctx, u"IGNORESPACES", u"0");
    vars::putGlobal(ctx, u"LOCALVARS", u"0");
  }
};

ustr element(size_t i) {
  return u"A_" + toDecimalUnsigned(i);
}
ustr value(size_t i) {
  return u"v" + toDecimalUnsigned(i);
}

void fill(Store& s, size_t n) {
  const vars::ArrayMember member{u"A", u"_n"};
  for (size_t i = 1; i <= n; ++i) vars::putVariable(s.ctx, element(i), value(i), &member);
  vars::putVariable(s.ctx, u"A", u"<array>", &member);
  vars::putVariable(s.ctx, u"A_COUNT", toDecimalUnsigned(n));
}

struct Timing {
  double fill = 0, read = 0, del = 0;
  double total() const { return fill + read; }
};

Timing measure(size_t n) {
  Store s;
  Timing t;
  double start = bench::fineSeconds();
  fill(s, n);
  t.fill = bench::fineSeconds() - start;

  start = bench::fineSeconds();
  size_t wrong = 0;
  for (size_t i = 1; i <= n; ++i) wrong += vars::resolveParam(s.ctx, element(i)) != value(i);
  t.read = bench::fineSeconds() - start;
  if (wrong) std::fprintf(stderr, "vars: %zu elements read back wrong\n", wrong);

  interp::Handler del = nullptr;
  for (const auto& e : vars::arrayHandlers())
    if (e.name == "cxDeleteArray") del = e.fn;
  start = bench::fineSeconds();
  del(s.ctx, u"A");
  t.del = bench::fineSeconds() - start;
  if (s.ctx.vars.global().size() != 4)
    std::fprintf(stderr, "vars: DelArray left %zu records\n", s.ctx.vars.global().size());
  return t;
}

void keepBest(Timing& best, const Timing& t) {
  best.fill = std::min(best.fill, t.fill);
  best.read = std::min(best.read, t.read);
  best.del = std::min(best.del, t.del);
}

std::string fixed(double v, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

void run() {
  // Memory first, while the heap is fresh and the allocator's defaults hold.
  const size_t before = bench::residentBytes();
  {
    Store s;
    fill(s, 1000000);
    const size_t after = bench::residentBytes();
    const double mb = double(after > before ? after - before : 0) / (1024.0 * 1024.0);
    bench::report("vars resident growth, 1,000,000 short variables", fixed(mb, "%.1f MB (limit 200)"));
  }
#ifdef __GLIBC__
  // Freed memory then stays with the process (big blocks are otherwise mapped afresh for every run) and
  // an untimed run touches it once, so the timings measure the store rather than the first touch of
  // new pages, which costs some 17 us a page on the virtual machines that run the benchmarks and would
  // fall on the big run only.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1024 << 20);
  measure(1000000);
#endif

  // The best of several runs, the two sizes taking turns so both meet the same conditions: other
  // processes on the machine only ever add time.
  Timing small = measure(100000), large = measure(1000000);
  for (int round = 1; round < 5; ++round) {
    keepBest(small, measure(100000));
    keepBest(large, measure(1000000));
  }
  bench::report(
      "vars fill+read 100,000 elements",
      fixed(small.total(), "%.3f s ") + bench::fineClockName() + fixed(small.fill, " (fill %.3f") + fixed(small.read, ", read %.3f)"));
  bench::report(
      "vars fill+read 1,000,000 elements",
      fixed(large.total(), "%.3f s ") + bench::fineClockName() + fixed(large.fill, " (fill %.3f") + fixed(large.read, ", read %.3f)"));
  bench::report("vars fill+read ratio 1M/100k", fixed(large.total() / small.total(), "%.2f (limit 12)"));
  bench::report(
      "vars DelArray 100,000 / 1,000,000 elements",
      fixed(small.del, "%.3f s / ") + fixed(large.del, "%.3f s ") + bench::fineClockName() + fixed(large.del / small.del, ", ratio %.2f"));
}

}  // namespace

static cx::bench::Registrar r("vars", &run);
