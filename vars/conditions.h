// The conditions of If, While and Until.
#pragma once
#include "core/text.h"
#include "vars/param_plan.h"

namespace cx::interp {
class RunContext;
}

namespace cx::vars {

struct ConditionResult {
  bool value = false;
  ustr label;
  ustr elseLabel;
};

// The If condition "left op right[,label[,else-label]]" or "{expression}[,label[,else-label]]". With
// evaluate false only the labels are taken (nothing is resolved or reported).
ConditionResult EvaluateCondition(interp::RunContext& ctx, uview condition, bool evaluate);

// A simple If condition ("left op right[,label[,else-label]]") worked out once: its operator, its
// operands ready to resolve and its labels. A braced condition, or one without an operator, is not
// simple: EvaluateCondition serves it.
class ConditionPlan {
 public:
  explicit ConditionPlan(uview condition);
  bool simple() const { return simple_; }
  // EvaluateCondition(ctx, condition, true).value, for a simple condition.
  bool evaluate(interp::RunContext& ctx);
  const ustr& label() const { return label_; }
  const ustr& elseLabel() const { return elseLabel_; }

 private:
  bool simple_ = false;
  char16_t op_ = 0;  // "=", "<", ">", or "!" for "<>"
  ParamPlan left_, right_;
  ustr label_, elseLabel_;
  ustr leftCopy_;
};

// The expression text of a While or Until condition; defaultExpr when the text has no operator.
ustr LoopConditionExpression(interp::RunContext& ctx, uview condition, uview defaultExpr);
// Compiles and reads the loop condition; a condition that cannot be compiled or read counts as true.
bool evaluateLoopCondition(interp::RunContext& ctx, uview condition, uview defaultExpr);

}  // namespace cx::vars
