#include "vars/brace_eval.h"

namespace cx::vars {

// Braced expressions are evaluated once the expression evaluator is joined to resolution; until
// then a braced parameter is an ordinary text.
BraceResult evaluateBraceParam(interp::RunContext&, uview) { return {}; }

}  // namespace cx::vars
