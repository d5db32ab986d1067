/*
 * Maps command names, folded to upper case, to handlers so lookups ignore ASCII letter case.
 */
#include "interp/handlers.h"

namespace cx::interp {

static std::string foldName(std::string_view name) {
  std::string s(name);
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}

void HandlerRegistry::add(std::span<const HandlerEntry> table) {
  // A name seen twice keeps the handler added last.
  for (const auto& e : table) byName_[foldName(e.name)] = e.fn;
}

Handler HandlerRegistry::find(std::string_view name) const {
  auto it = byName_.find(foldName(name));
  return it == byName_.end() ? nullptr : it->second;
}

}  // namespace cx::interp
