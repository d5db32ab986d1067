// Command handlers: one signature for all, found by name without regard to case.
// Each subsystem file ends with a table of {handler name, handler} rows; one file gathers the tables.
#pragma once
#include <span>
#include <string_view>
#include <unordered_map>

#include "core/text.h"

namespace cx::interp {

class RunContext;

// params is the text after the first ">" of the line, with the commas of braced groups protected.
using Handler = void (*)(RunContext& ctx, const ustr& params);

struct HandlerEntry {
  std::string_view name;
  Handler fn;
};

class HandlerRegistry {
 public:
  void add(std::span<const HandlerEntry> table);
  // nullptr when no handler of that name exists.
  Handler find(std::string_view name) const;

 private:
  std::unordered_map<std::string, Handler> byName_;  // names folded to upper case
};

}  // namespace cx::interp
