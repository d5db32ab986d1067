/*
 * Converts the time-out and result texts that the window and screen waits share.
 */
#include "desktop/desktop_wait.h"

#include <cmath>

#include "core/numbers.h"
#include "vars/numconv.h"
#include "vars/store_ops.h"

namespace cx::desktop {

void storeWaitStart(interp::RunContext& ctx, uview var) {
  vars::putVariable(ctx, var, u"TRUE");
}

void storeWaitResult(interp::RunContext& ctx, uview var, WaitEnd end) {
  vars::putVariable(ctx, var, end == WaitEnd::Met ? u"TRUE" : u"FALSE");
}

int64_t timeoutMs(interp::RunContext& ctx, uview resolved, bool fraction) {
  // Whole seconds: the integer is multiplied by 1000.
  if (!fraction) return int64_t(vars::MyStrToInt(resolved)) * 1000;
  const ustr text = trim(resolved);
  double seconds = 0;
  // Tries the run's decimal separator first, then ".", so "2.5" gives 2500 ms either way.
  if (!parseDecimal(text, ctx.rt.decimalSeparator, seconds) && !parseDecimal(text, u'.', seconds)) return 0;
  // Zero, negative and NaN values all give 0, which deadlineIn treats as no deadline.
  if (!(seconds > 0)) return 0;
  // The cap keeps the product, at most 9e15, inside the int64 range.
  return static_cast<int64_t>(std::min(seconds, 9.0e12) * 1000.0);
}

}  // namespace cx::desktop
