// Compiling script expressions with the run's settings: the current line for messages, quiet under
// IGNOREERRORS, the decimal separator; messages go to the platform's message box.
#pragma once
#include <memory>

#include "core/text.h"
#include "vars/prExpr.h"

namespace cx::interp {
class RunContext;
}

namespace cx::vars {

class CompiledExpression {
 public:
  explicit operator bool() const { return value_ != nullptr; }
  const TExpression& operator*() const { return *value_; }
  const TExpression* operator->() const { return value_.get(); }

 private:
  friend CompiledExpression compileExpression(interp::RunContext& ctx, uview text);
  std::shared_ptr<ExprMessageSink> sink_;  // outlives every read of the value
  IValue value_;
};

// Compiles text; empty when it yields no value. A failure while compiling counts as no value.
CompiledExpression compileExpression(interp::RunContext& ctx, uview text);

// True when %IGNOREERRORS% is "1".
bool ignoringErrors(interp::RunContext& ctx);
// True unless %DISABLE_COMPLEX_EXPRESSIONS% is "1".
bool complexExpressionsEnabled(interp::RunContext& ctx);

}  // namespace cx::vars
