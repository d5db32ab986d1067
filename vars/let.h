// Assignment.
#pragma once
#include "core/text.h"
#include "vars/param_plan.h"

namespace cx::interp {
class RunContext;
}

namespace cx::vars {

// Runs the assignment text of a Let line (name=value).
void letAssign(interp::RunContext& ctx, uview text);

// A Let line's assignment text worked out once: where its "=" and operator are, its operands and value
// ready to resolve, its name ready to store. Forms that need more (a name with references, a braced
// expression, the names with side effects, blanks that IGNORESPACES would trim) take letAssign's way
// each time, so every form gives exactly what letAssign gives.
class LetPlan {
 public:
  explicit LetPlan(uview text);
  void run(interp::RunContext& ctx);

 private:
  bool runArithmetic(interp::RunContext& ctx, const NameKey* key, LookupMemo* memo);
  void store(interp::RunContext& ctx, const NameKey* key, LookupMemo* memo, uview value, const double* number);
  ustr text_;
  bool prepared_ = false;
  bool trimMatters_ = false;
  bool nameHasRefs_ = false;  // a name such as a_%i%, resolved each time the line runs
  ustr name_;
  NameKey key_;
  LookupMemo stored_;
  char16_t op_ = 0;  // "+", "*", "/" or "-"; 0 for the plain form
  ParamPlan namePlan_, left_, right_, value_;
  ustr resolvedName_;  // a name with references as this run resolved it
  NameKey resolvedKey_;
  ustr leftCopy_;  // the left operand, kept while a right operand that may run code is resolved
};

}  // namespace cx::vars
