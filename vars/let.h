// Assignment.
#pragma once
#include "core/text.h"

namespace cx::interp {
class RunContext;
}

namespace cx::vars {

// Runs the assignment text of a Let line (name=value).
void letAssign(interp::RunContext& ctx, uview text);

}  // namespace cx::vars
