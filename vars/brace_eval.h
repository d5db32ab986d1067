// The brace form of a parameter: {expression}.
#pragma once
#include "core/text.h"

namespace cx::interp {
class RunContext;
}

namespace cx::vars {

struct BraceResult {
  bool hasValue = false;
  ustr value;
  // Without a value: true when resolution goes on with the text as an ordinary parameter.
  bool continueAsText = true;
};

BraceResult evaluateBraceParam(interp::RunContext& ctx, uview bracedText);

}  // namespace cx::vars
