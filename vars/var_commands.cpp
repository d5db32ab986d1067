// Deleting a variable and testing whether one exists.
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::vars {

namespace {

using interp::RunContext;

// The parameter names the variable as written; a name that is nowhere is passed over silently.
void cxDeleteVariable(RunContext& ctx, const ustr& params) {
  deleteVariable(ctx, params);
}

// Every %name% reference replaced by the variable's value as it is stored, so that a variable holding
// another variable's name may be given. A reference to an unset variable stays as written.
ustr substituteReferences(RunContext& ctx, uview text) {
  ustr out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t close = text[i] == u'%' ? text.find(u'%', i + 1) : uview::npos;
    if (close == uview::npos) {
      out.push_back(text[i++]);
      continue;
    }
    out += resolveParam(ctx, text.substr(i, close + 1 - i), false);
    i = close + 1;
  }
  return out;
}

// Existence test: "name,result". Only the global scope counts, and /NAME=VALUE command-line parameters.
// The result is always written, first with FALSE.
void cxAssigned(RunContext& ctx, const ustr& params) {
  const uview result = afterFirstComma(params);
  putVariable(ctx, result, u"FALSE");
  const ustr folded = upperAscii(beforeFirstComma(params));
  // The substituted text is folded again: values are stored as written, names in upper case.
  ustr name = folded.find(u'%') == ustr::npos ? folded : upperAscii(substituteReferences(ctx, folded));
  if (name.empty()) name = folded;
  ustr unused;
  if (ctx.vars.global().find(name) != Scope::npos || commandLineValue(ctx, folded, unused))
    putVariable(ctx, result, u"TRUE");
}

}  // namespace

std::span<const interp::HandlerEntry> variableHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxDeleteVariable", cxDeleteVariable},
      {"cxAssigned", cxAssigned},
  };
  return rows;
}

}  // namespace cx::vars
