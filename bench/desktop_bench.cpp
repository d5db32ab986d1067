// The desktop's reading costs, on the Windows build (natively there is no desktop): a pixel read and a
// 100x100 checksum each take one copy of the screen area they need, and a window wait notices a new
// window within a few milliseconds of its appearance.
#include <atomic>
#include <cstdio>
#include <thread>

#include "bench/bench.h"
#include "bench/bench_window.h"
#include "desktop/desktop_wait.h"
#include "desktop/screen_read.h"
#include "desktop/window_match.h"
#include "interp/run_context.h"
#include "platform/windows.h"

namespace cx::bench {

namespace {

std::string ms(double seconds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f ms", seconds * 1000.0);
  return buf;
}

// The time from a window's creation to the wait noticing it, with the wait polling as WaitWindowOpen
// does. The window is opened by a second thread that keeps serving its messages (its title is read by
// message from this thread).
double windowWaitLatency(interp::RunContext& ctx) {
  std::atomic<bool> done{false};
  std::atomic<int64_t> createdUs{0};
  auto nowUs = [] {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    openWindowUntil(u"Bench Late Window", done, [&] { createdUs = nowUs(); });
  });
  desktop::waitUntil(ctx, desktop::deadlineIn(ctx, 10000), [&] {
    return desktop::MatchWindowTitle(ctx, u"Bench Late Window", desktop::matchOptions(ctx, true)).has_value();
  });
  const int64_t seen = nowUs();
  done = true;
  opener.join();
  return double(seen - createdUs.load()) / 1e6;
}

void desktopBench() {
  platform::Platform& os = platform::systemPlatform();
  if (!os.windows->supported()) {
    report("desktop", "no desktop on this build");
    return;
  }
  interp::Runtime rt(os);
  interp::RunContext ctx(rt);
  constexpr int kReads = 200;
  auto start = std::chrono::steady_clock::now();
  int64_t sink = 0;
  for (int i = 0; i < kReads; ++i) sink += desktop::ReadScreenPixel(ctx, 10 + i % 50, 10);
  report("pixel read", ms(secondsSince(start) / kReads) + " each");
  constexpr int kSums = 20;
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSums; ++i) sink += int64_t(desktop::RectChecksum(ctx, 100, 100, 199, 199, false).value);
  report("100x100 checksum", ms(secondsSince(start) / kSums) + " each");
  report("window wait notices a new window after", ms(windowWaitLatency(ctx)));
  if (sink == 42) std::printf(" ");
}

Registrar reg("desktop", desktopBench);

}  // namespace

}  // namespace cx::bench
