// The wait pattern every window and screen wait shares: test, pump the queue, sleep 1 ms, until the
// condition holds, the deadline passes or the script is stopped.
#pragma once
#include <cstdint>

#include "interp/run_context.h"

namespace cx::desktop {

enum class WaitEnd { Met, TimedOut, Stopped };

struct Deadline {
  uint64_t endMs = 0;
  bool none = true;  // no time-out: only the condition or a stop ends the wait
};

// A deadline timeoutMs from now; 0 or less means none.
inline Deadline deadlineIn(interp::RunContext& ctx, int64_t timeoutMs) {
  if (timeoutMs <= 0) return {};
  return {ctx.os().clock->monotonicMs() + uint64_t(timeoutMs), false};
}

inline bool stopping(interp::RunContext& ctx) {
  return ctx.rt.stopFlag || ctx.stopRequest;
}

template <class Condition>
WaitEnd waitUntil(interp::RunContext& ctx, const Deadline& deadline, Condition&& holds) {
  auto& os = ctx.os();
  for (;;) {
    if (holds()) return WaitEnd::Met;
    if (stopping(ctx)) return WaitEnd::Stopped;
    if (!deadline.none && os.clock->monotonicMs() >= deadline.endMs) return WaitEnd::TimedOut;
    os.pump->pumpAll();
    os.clock->sleepMs(1);
  }
}

// The result variable of a wait: "TRUE" while it waits, "FALSE" unless the condition was met (a wait
// cut short by a stop did not see its condition either).
void storeWaitResult(interp::RunContext& ctx, uview var, WaitEnd end);
void storeWaitStart(interp::RunContext& ctx, uview var);

// A time-out in seconds as milliseconds: whole seconds only, or with a fraction (cut off), as each
// command reads it; a text that is not a number gives 0.
int64_t timeoutMs(interp::RunContext& ctx, uview resolved, bool fraction);

}  // namespace cx::desktop
