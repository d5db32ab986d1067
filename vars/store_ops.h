// Storing and deleting variables under the scope rules (LOCALVARS, IGNORESPACES).
#pragma once
#include "core/text.h"
#include "vars/var_store.h"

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
// Whether a name written in a line can be stored by a key prepared ahead: the name is taken as written
// (no "%" to resolve), nothing a trim would remove (IGNORESPACES), and not the LOCALVARS switch.
bool canStoreByKey(uview name);
// putVariable for such a name, with key = NameKey(name). With number, value is the text of that number (an arithmetic result),
// and the variable remembers the number beside the text: isPlainNumber(value) must give exactly it.
// A memo makes a line that stores into the same variable again and again find it at once.
void putVariable(interp::RunContext& ctx, uview name, const NameKey& key, uview value, const double* number = nullptr,
                 LookupMemo* memo = nullptr);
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
