#include "vars/param_plan.h"

#include "interp/run_context.h"
#include "vars/params.h"

namespace cx::vars {

namespace {

bool braceShaped(uview t) { return t.size() >= 2 && t.front() == u'{' && t.back() == u'}'; }

// Whether /NAME=VALUE arguments are looked at: only those after the first inspected index are.
bool commandLineInspected(const interp::RunContext& ctx) {
  return ctx.rt.arguments.size() > ctx.rt.firstArgIndex + 1;
}

}  // namespace

// Plain: no "%" (no references), not a braced expression, not the one name resolution answers from
// its switch record ("VAREXPLICIT"), and nothing a trim would remove, so that IGNORESPACES cannot
// change the text looked up. Anything else goes the general way.
ParamPlan::ParamPlan(uview text) {
  literal_ = text;
  plain_ = text.find(u'%') == uview::npos && !braceShaped(trimView(text)) && text != u"VAREXPLICIT" &&
           trimView(text).size() == text.size();
  hasBlank_ = text.find(u' ') != uview::npos;
  if (plain_ && !hasBlank_) key_ = NameKey(text);
}

// The walk of resolveParam for a plain text: from the innermost scope (the global one alone under
// LOCALVARS "2") outwards, a scope without variables is passed over, and in the first other scope that
// holds the name its value is the result; a scope that does not hold it offers the command line's
// /NAME=VALUE before the walk goes on. Without either, the text itself.
ResolvedText ParamPlan::resolve(interp::RunContext& ctx) {
  VarStore& store = ctx.vars;
  if (!plain_ || store.global().empty()) {
    scratch_ = resolveParam(ctx, literal_.text());
    return {scratch_};
  }
  const bool lookUp = !hasBlank_ && !store.fixedIs(frVarExplicit, u"1") && !ctx.rt.stopFlag;
  const ustr* lv = store.fixed(frLocalVars);
  const size_t start = (!lv || *lv == u"2") ? 0 : store.depth() - 1;
  if (lookUp && !commandLineInspected(ctx)) {
    // Without command-line names the walk ends at the first scope that holds the name.
    VarRecord* r = store.find(key_, start, memo_);
    if (!r) return {literal_.text(), &literal_};
    // The switch records are set and restored while references are resolved: a copy keeps the
    // result whatever happens to them.
    if (memo_.scope == 0 && memo_.index <= frLocalVars) {
      scratch_ = r->value.text();
      return {scratch_};
    }
    return {r->value.text(), &r->value};
  }
  bool commandLineAsked = false;
  for (size_t s = start + 1; s-- > 0;) {
    const Scope& scope = store.scopes()[s];
    if (scope.empty()) continue;
    if (lookUp) {
      const size_t idx = scope.find(key_);
      if (idx != Scope::npos) {
        if (s == 0 && idx <= frLocalVars) {
          scratch_ = scope[idx].value.text();
          return {scratch_};
        }
        return {scope[idx].value.text(), &scope[idx].value};
      }
    }
    if (!commandLineAsked) {
      commandLineAsked = true;
      if (commandLineValue(ctx, literal_.text(), scratch_)) return {scratch_};
    }
  }
  return {literal_.text(), &literal_};
}

}  // namespace cx::vars
