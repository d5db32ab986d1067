// The parameters of the browser commands: comma text with strict delimiting (a field in double quotes
// may hold commas); every field is resolved except the names of result variables and arrays.
#pragma once
#include <cstdint>
#include <vector>

#include "core/text.h"
#include "interp/run_context.h"

namespace cx::browser {

class BrowserArgs {
 public:
  BrowserArgs(interp::RunContext& ctx, const ustr& params);
  size_t size() const { return fields_.size(); }
  ustr text(size_t i) const;      // resolved; empty when missing
  ustr name(size_t i) const;      // as written, trimmed: a result variable or an array
  int64_t number(size_t i) const; // resolved and read leniently (not a number: 0)

 private:
  interp::RunContext& ctx_;
  std::vector<ustr> fields_;
};

void storeNumber(interp::RunContext& ctx, uview var, int64_t value);

}  // namespace cx::browser
