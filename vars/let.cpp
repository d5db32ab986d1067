#include "vars/let.h"

#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::vars {

void letAssign(interp::RunContext& ctx, uview p) {
  size_t eq = p.find(u'=');
  if (eq == uview::npos) {
    interp::performError(ctx, u"Error with Let>" + ustr(p) + u", = missing.");
    return;
  }
  ustr name(p.substr(0, eq));
  if (ctx.vars.fixedIs(frIgnoreSpaces, u"1")) name = trim(name);
  if (name.find(u'%') != ustr::npos) name = resolveParam(ctx, name, false);
  putVariable(ctx, name, resolveParam(ctx, p.substr(eq + 1)));
}

static void cxLet(interp::RunContext& ctx, const ustr& params) { letAssign(ctx, params); }

std::span<const interp::HandlerEntry> letHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxLet", cxLet},
  };
  return rows;
}

}  // namespace cx::vars
