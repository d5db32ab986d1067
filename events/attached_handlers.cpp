#include "events/attached_handlers.h"

#include "events/event_engine.h"
#include "interp/run_context.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::events {

namespace {

int g_nesting = 0;  // process-wide, like the handler runs it counts

using Bindings = std::vector<HandlerBinding>;

}  // namespace

void splitSubroutine(uview field, ustr& name, std::vector<ustr>& arguments) {
  arguments.clear();
  const size_t open = field.find(u'(');
  if (open == uview::npos) {
    name = ustr(field);
    return;
  }
  name = ustr(field.substr(0, open));
  uview rest = field.substr(open + 1);
  const size_t close = rest.find(u')');
  if (close != uview::npos) rest = rest.substr(0, close);
  if (rest.empty()) return;
  for (;;) {
    const size_t comma = rest.find(u',');
    arguments.emplace_back(rest.substr(0, comma));
    if (comma == uview::npos) break;
    rest = rest.substr(comma + 1);
  }
}

void attachHandler(interp::RunContext& ctx, HandlerBinding binding) {
  auto& list = ctx.resource<Bindings>("event handlers");
  for (auto& b : list) {
    if (b.target == binding.target && equalsNoCaseAscii(b.object, binding.object) &&
        equalsNoCaseAscii(b.event, binding.event)) {
      b = std::move(binding);
      return;
    }
  }
  list.push_back(std::move(binding));
}

void fireAttached(interp::RunContext& ctx, uview target, uview object, uview event, const std::vector<ustr>& values) {
  auto it = ctx.resources.find(std::string_view("event handlers"));
  if (it == ctx.resources.end()) return;  // the run that attached them has ended
  // Copies: a handler may attach others and so move the list.
  std::vector<HandlerBinding> matching;
  for (const auto& b : ctx.resource<Bindings>("event handlers"))
    if (b.target == target && equalsNoCaseAscii(b.object, object) && equalsNoCaseAscii(b.event, event))
      matching.push_back(b);
  for (const auto& b : matching) {
    for (size_t k = 0; k < b.paramNames.size() && k < values.size(); ++k)
      vars::putVariable(ctx, b.sub + u"_" + b.paramNames[k], values[k]);
    if (ctx.rt.stopFlag || ctx.stopRequest || g_nesting >= kMaxHandlerNesting) return;
    ++g_nesting;
    // The fixed arguments go straight into the store: a comma, "%" or line break in one stays text.
    for (size_t n = 0; n < b.arguments.size(); ++n)
      vars::putVariable(ctx, b.sub + u"_var_" + toDecimalUnsigned(n + 1), b.arguments[n]);
    runEventSubroutine(ctx, b.sub);
    --g_nesting;
  }
}

}  // namespace cx::events
