/*
 * Splits the fields once at construction and resolves a field only when it is read, against the
 * variables as they are at that moment. An index past the last field gives empty text.
 */
#include "browser/browser_params.h"

#include "system/file_support.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::browser {

BrowserArgs::BrowserArgs(interp::RunContext& ctx, const ustr& params) : ctx_(ctx), fields_(vars::splitList(params)) {}

ustr BrowserArgs::text(size_t i) const { return i < fields_.size() ? vars::resolveParam(ctx_, fields_[i]) : ustr(); }

ustr BrowserArgs::name(size_t i) const { return i < fields_.size() ? trim(fields_[i]) : ustr(); }

int64_t BrowserArgs::number(size_t i) const { return vars::MyStrToInt(trim(text(i))); }

void storeNumber(interp::RunContext& ctx, uview var, int64_t value) {
  // An empty variable name means the caller wants no result, so nothing is stored.
  if (!var.empty()) system::storeResult(ctx, var, toDecimal(value));
}

}  // namespace cx::browser
