// Add, Sub, ConCat, Random and SetRoundMode.
#include <charconv>
#include <cmath>
#include <string>

#include "core/calendar.h"
#include "core/datetime.h"
#include "core/numbers.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "platform/locale.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::vars {

using interp::RunContext;

namespace {

// The variable a name parameter stands for: Add>%x%,1 and Add>x,1 both name x.
ustr targetName(uview name) {
  if (name.size() >= 2 && name.front() == u'%' && name.back() == u'%') return ustr(name.substr(1, name.size() - 2));
  return ustr(name);
}

ustr currentValue(RunContext& ctx, uview name) {
  return name.find(u'%') != uview::npos ? resolveParam(ctx, name) : resolveParam(ctx, u"%" + ustr(name) + u"%");
}

// Whole results without decimals; a result with a fraction with exactly two, "." whatever the settings
// (5.001 gives 5.00, not 5).
ustr formatSum(double r) {
  if (r == std::trunc(r)) {
    if (std::abs(r) < 9.2e18) return toDecimal(static_cast<int64_t>(r));
    return formatFloat(r);
  }
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 2);
  std::string text(buf, res.ptr);
  if (text == "-0.00") text = "0.00";
  return fromUtf8(text);
}

void addOrSub(RunContext& ctx, const ustr& params, bool add) {
  const uview p(params);
  const ustr name = targetName(beforeFirstComma(p));
  const ustr amount = resolveParam(ctx, afterFirstComma(p));
  const ustr current = currentValue(ctx, beforeFirstComma(p));
  double a = 0, b = 0;
  if (!isPlainNumber(amount, b)) b = 0;
  if (isPlainNumber(current, a)) {
    putVariable(ctx, name, formatSum(add ? a + b : a - b));
    return;
  }
  // Not a number: a date in the user's short format gains or loses whole days.
  const auto& formats = ctx.os().locale->formats();
  double date = 0;
  CivilDate today;
  CivilTime now;
  decodeDateTime(ctx.os().clock->now(), today, now);
  if (!tryStrToDate(current, formats, date, today.year)) {
    // Reported like every other failure, so IGNOREERRORS and ONERROR apply; the variable keeps its value.
    interp::performError(ctx, ustr(u"Invalid Numeric or Date Format In \"") + (add ? u"Add>" : u"Sub>") + params + u"\"");
    return;
  }
  const ustr moved = dateToStr(add ? date + b : date - b, formats);
  if (moved.empty()) {
    // Past the first or the last day a date can hold: the variable keeps its value.
    interp::performError(ctx, ustr(u"Date out of range In \"") + (add ? u"Add>" : u"Sub>") + params + u"\"");
    return;
  }
  putVariable(ctx, name, moved);
}

void cxAdd(RunContext& ctx, const ustr& params) { addOrSub(ctx, params, true); }
void cxSub(RunContext& ctx, const ustr& params) { addOrSub(ctx, params, false); }

void ConCat(RunContext& ctx, const ustr& params) {
  const uview p(params);
  const uview name = beforeFirstComma(p);
  ustr value = currentValue(ctx, name) + resolveParam(ctx, afterFirstComma(p));
  putVariable(ctx, targetName(name), value);
}

void cxRand(RunContext& ctx, const ustr& params) {
  const uview p(params);
  const uint32_t range = static_cast<uint32_t>(MyStrToInt(resolveParam(ctx, beforeFirstComma(p))));
  uint32_t& seed = ctx.rt.randomSeed;
  seed = seed * 134775813u + 1u;
  const uint32_t r = static_cast<uint32_t>((uint64_t(seed) * uint64_t(range)) >> 32);
  putVariable(ctx, afterFirstComma(p), toDecimal(static_cast<int32_t>(r)));
}

void cxSetRoundMode(RunContext& ctx, const ustr& params) {
  setFloatRoundMode(MyStrToInt(resolveParam(ctx, params)) & 3);
}

}  // namespace

std::span<const interp::HandlerEntry> arithmeticHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxAdd", cxAdd}, {"cxSub", cxSub}, {"ConCat", ConCat}, {"cxRand", cxRand}, {"cxSetRoundMode", cxSetRoundMode},
  };
  return rows;
}

}  // namespace cx::vars
