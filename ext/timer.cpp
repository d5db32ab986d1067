// The run timer.
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "vars/store_ops.h"

namespace cx::ext {

using interp::RunContext;

// Whole milliseconds since the run started, into the variable named by the parameter (as written).
static void cxTimer(RunContext& ctx, const ustr& params) {
  uint64_t now = ctx.os().clock->monotonicMs();
  uint64_t elapsed = now >= ctx.startMs ? now - ctx.startMs : 0;
  vars::putVariable(ctx, params, toDecimalUnsigned(elapsed));
}

std::span<const interp::HandlerEntry> timerHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxTimer", cxTimer},
  };
  return rows;
}

}  // namespace cx::ext
