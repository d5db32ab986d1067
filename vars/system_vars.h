// The variables every full run starts with.
#pragma once
#include "core/text.h"

namespace cx::interp {
class RunContext;
}

namespace cx::vars {

// Creates the fixed switches, the system variables and the parameter variables of a run.
// embedded: the script is the one stored in the executable. scriptPath: the script file, if any.
void doVarAssigns(interp::RunContext& ctx, bool embedded, uview scriptPath, uview params);

// Runs a parameter text "x=1 /y=2" as assignments.
void assignParameters(interp::RunContext& ctx, uview params);

}  // namespace cx::vars
