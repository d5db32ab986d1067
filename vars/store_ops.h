// Storing and deleting variables under the scope rules (LOCALVARS, IGNORESPACES).
#pragma once
#include "core/text.h"

namespace cx::interp {
class RunContext;
}

namespace cx::vars {

struct ArrayMember {
  uview arrayName;
  uview pattern = u"_n";
};

// Stores a value; creates the variable where the LOCALVARS rules say when it does not exist.
void putVariable(interp::RunContext& ctx, uview name, uview value, const ArrayMember* array = nullptr);
// Makes room for about this many new variables where putVariable will create them (a command about
// to fill a big array); a guess too high costs only memory, one too low only speed.
void reserveVariables(interp::RunContext& ctx, size_t count);
// Stores straight into the global scope without the self-reference guard: for the values the run
// itself sets (system variables, parameters).
void putGlobal(interp::RunContext& ctx, uview name, uview value);
// Deletes the variable from the innermost scope that holds it. The fixed first records of the global
// scope are never deleted: later code reads them by position. Returns false when nothing was deleted.
bool deleteVariable(interp::RunContext& ctx, uview name);

}  // namespace cx::vars
