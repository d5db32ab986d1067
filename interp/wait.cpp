/*
 * Waits while pumping messages and checking for stops.
 */
#include "interp/wait.h"

#include "interp/run_context.h"

namespace cx::interp {

void CXWait(RunContext& ctx, int64_t ms) {
  if (ms < 0) return;
  auto& os = ctx.os();
  const uint64_t end = os.clock->monotonicMs() + uint64_t(ms);
  for (;;) {
    // Messages are pumped before the stop test, so even a zero wait pumps once.
    os.pump->pumpAll();
    if (ctx.rt.stopFlag || ctx.stopRequest) return;
    if (os.clock->monotonicMs() >= end) return;
    os.clock->sleepMs(1);
  }
}

}  // namespace cx::interp
