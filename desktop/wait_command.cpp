// Wait: pauses the script for a number of seconds, staying responsive.
#include <cmath>

#include "core/numbers.h"
#include "desktop/desktop_handlers.h"
#include "interp/run_context.h"
#include "interp/wait.h"
#include "vars/params.h"

namespace cx::desktop {

namespace {

void cxDoWait(interp::RunContext& ctx, const ustr& params) {
  const ustr text = trim(vars::resolveParam(ctx, params));
  double seconds = 0;
  if (!parseDecimal(text, ctx.rt.decimalSeparator, seconds) && !parseDecimal(text, u'.', seconds)) return;
  if (!(seconds > 0)) return;
  interp::CXWait(ctx, static_cast<int64_t>(std::llround(std::min(seconds, 9.0e12) * 1000.0)));
}

}  // namespace

std::span<const interp::HandlerEntry> waitHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxDoWait", cxDoWait},
  };
  return rows;
}

}  // namespace cx::desktop
