// The conditions of If, While and Until.
#pragma once
#include "core/text.h"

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

// The expression text of a While or Until condition; defaultExpr when the text has no operator.
ustr LoopConditionExpression(interp::RunContext& ctx, uview condition, uview defaultExpr);
// Compiles and reads the loop condition; a condition that cannot be compiled or read counts as true.
bool evaluateLoopCondition(interp::RunContext& ctx, uview condition, uview defaultExpr);

}  // namespace cx::vars
