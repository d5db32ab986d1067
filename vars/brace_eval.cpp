#include "vars/brace_eval.h"

#include "interp/run_context.h"
#include "vars/expr_eval.h"
#include "vars/params.h"

namespace cx::vars {

BraceResult evaluateBraceParam(interp::RunContext& ctx, uview braced) {
  BraceResult r;
  ustr inner = replaceAll(braced.substr(1, braced.size() - 2), kCommaMarker, u",");
  // The expression's own references are resolved through every scope, so that a braced parameter in
  // a subroutine sees the subroutine's variables (and its locals under LOCALVARS "1").
  ustr expr = inner.find(u'%') != ustr::npos ? getVariablesDelimed(ctx, inner) : resolveParam(ctx, inner);
  CompiledExpression value = compileExpression(ctx, expr);
  if (value) {
    r.hasValue = true;
    r.value = value->AsString();  // a failure to read the value reaches the dispatcher as a script fault
    return r;
  }
  if (!ignoringErrors(ctx)) {
    ctx.rt.requestStop();
    r.continueAsText = false;
    return r;
  }
  return r;
}

}  // namespace cx::vars
