#include "vars/let.h"

#include "core/numbers.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "vars/expr_eval.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"
#include "vars/text_scan.h"

namespace cx::vars {

namespace {

// Sets an ignore-spaces switch to "0" for the duration of an expression.
class SpacesKept {
 public:
  explicit SpacesKept(VarStore& s) : store_(s) {
    if (store_.fixedIs(frIgnoreSpaces, u"1")) {
      store_.global()[frIgnoreSpaces].value = u"0";
      restore_ = true;
    }
  }
  ~SpacesKept() {
    if (restore_ && store_.global().size() > frIgnoreSpaces) store_.global()[frIgnoreSpaces].value = u"1";
  }

 private:
  VarStore& store_;
  bool restore_ = false;
};

// The operator of the arithmetic form: the first "+", else "*", else "/", else "-" of the whole text.
size_t arithmeticOperator(uview p) {
  for (char16_t c : {u'+', u'*', u'/', u'-'}) {
    const size_t op = p.find(c);
    if (op != uview::npos) return op;
  }
  return uview::npos;
}

// What the arithmetic form does with its two resolved operands.
enum class Outcome { NotNumbers, DivisionByZero, Result };

Outcome compute(char16_t op, const ResolvedText& left, const ResolvedText& right, char16_t sep, double& r) {
  double a = 0, b = 0;
  const bool plain = left.plainNumber(a) && right.plainNumber(b);
  if (!plain) {
    if (!parseDecimal(left.text, sep, a) || !parseDecimal(right.text, sep, b)) return Outcome::NotNumbers;
    if (op == u'/' && b == 0) return Outcome::NotNumbers;  // the float division error falls to the plain form
  }
  switch (op) {
    case u'+': r = a + b; break;
    case u'*': r = a * b; break;
    case u'-': r = a - b; break;
    default:
      if (b == 0) return Outcome::DivisionByZero;
      r = a / b;
  }
  return Outcome::Result;
}

// Returns false when the text is not such a computation (the plain form then applies).
bool tryArithmetic(interp::RunContext& ctx, uview p, size_t eq, ustr& result, bool& divisionByZero) {
  const size_t op = arithmeticOperator(p);
  if (op == uview::npos || op <= eq) return false;
  const ustr left = resolveParam(ctx, p.substr(eq + 1, op - eq - 1));
  const ustr right = resolveParam(ctx, p.substr(op + 1));
  double r = 0;
  const char16_t sep = ctx.rt.decimalSeparator;
  switch (compute(p[op], ResolvedText{left}, ResolvedText{right}, sep, r)) {
    case Outcome::NotNumbers: return false;
    case Outcome::DivisionByZero: divisionByZero = true; return true;
    case Outcome::Result: result = formatFloat(r, sep); return true;
  }
  return false;
}

bool hasSideEffects(uview name) {
  return name == u"RND_SEED" || name == u"APP_TITLE" || name == u"DECIMAL_SEPARATOR" || name == u"THOUSAND_SEPARATOR";
}

void applySideEffects(interp::RunContext& ctx, uview name, uview rawValue) {
  if (!hasSideEffects(name)) return;
  ustr value = resolveParam(ctx, rawValue);
  if (name == u"RND_SEED") {
    ctx.rt.randomSeed = static_cast<uint32_t>(MyStrToInt(value));
  } else if (name == u"APP_TITLE") {
    ctx.rt.appTitle = value;
    if (ctx.rt.host) ctx.rt.host->appTitleChanged(value);
  } else if (!value.empty()) {
    // An empty separator keeps the current one: a separator is one character.
    (name == u"DECIMAL_SEPARATOR" ? ctx.rt.decimalSeparator : ctx.rt.thousandSeparator) = value[0];
  }
}

}  // namespace

void letAssign(interp::RunContext& ctx, uview p) {
  size_t eq = p.find(u'=');
  if (eq == uview::npos) {
    interp::performError(ctx, u"Error with Let>" + ustr(p) + u", = missing.");
    return;
  }
  VarStore& store = ctx.vars;
  const bool trimSpaces = store.fixedIs(frIgnoreSpaces, u"1");
  ustr name(p.substr(0, eq));
  ustr value(p.substr(eq + 1));
  if (trimSpaces) {
    name = trim(name);
    value = trim(value);
  }
  if (name.find(u'%') != ustr::npos) name = resolveParam(ctx, name, false);

  if (value.size() >= 2 && value.front() == u'{' && value.back() == u'}' && complexExpressionsEnabled(ctx)) {
    SpacesKept kept(store);
    ustr inner = value.substr(1, value.size() - 2);
    ustr expr = inner.find(u'%') != ustr::npos ? getVariablesDelimed(ctx, inner) : resolveParam(ctx, inner);
    CompiledExpression e = compileExpression(ctx, expr);
    if (e) {
      putVariable(ctx, name, e->AsString());
    } else if (!ignoringErrors(ctx)) {
      ctx.rt.requestStop();
    }
    return;
  }

  ustr result;
  bool divisionByZero = false;
  if (tryArithmetic(ctx, p, eq, result, divisionByZero)) {
    if (divisionByZero) {
      interp::performError(ctx, u"Division by zero");
      return;
    }
    putVariable(ctx, name, result);
  } else {
    putVariable(ctx, name, resolveParam(ctx, p.substr(eq + 1)));
  }
  applySideEffects(ctx, p.substr(0, eq), p.substr(eq + 1));
}

LetPlan::LetPlan(uview text) : text_(text) {
  const size_t eq = text.find(u'=');
  if (eq == uview::npos) return;
  const uview name = text.substr(0, eq);
  const uview value = text.substr(eq + 1);
  const bool braced = value.size() >= 2 && value.front() == u'{' && value.back() == u'}';
  nameHasRefs_ = name.find(u'%') != uview::npos;
  if ((!nameHasRefs_ && !canStoreByKey(name)) || braced || hasSideEffects(name)) return;
  trimMatters_ = trimView(value).size() != value.size();
  name_ = ustr(name);
  if (nameHasRefs_) {
    namePlan_ = ParamPlan(name);
  } else {
    key_ = NameKey(name);
  }
  const size_t op = arithmeticOperator(text);
  if (op != uview::npos && op > eq) {
    op_ = text[op];
    left_ = ParamPlan(text.substr(eq + 1, op - eq - 1));
    right_ = ParamPlan(text.substr(op + 1));
  }
  value_ = ParamPlan(value);
  prepared_ = true;
}

void LetPlan::run(interp::RunContext& ctx) {
  // Names with references are trimmed before they are resolved under IGNORESPACES: letAssign does that.
  if (!prepared_ || ((trimMatters_ || nameHasRefs_) && fixedHolds(ctx.vars, frIgnoreSpaces, u'1'))) {
    letAssign(ctx, text_);
    return;
  }
  const NameKey* key = &key_;
  LookupMemo* memo = &stored_;
  if (nameHasRefs_) {
    // As letAssign: the name resolved first, without re-resolution. A key is made only for what a key
    // can store (the general store handles an empty name and LOCALVARS).
    resolvedName_.assign(namePlan_.resolve(ctx, false).text);
    key = nullptr;
    memo = nullptr;
    if (!resolvedName_.empty() && !equalsNoCaseAscii(resolvedName_, u"LOCALVARS")) {
      resolvedKey_.assign(resolvedName_);
      key = &resolvedKey_;
    }
  }
  if (op_ && runArithmetic(ctx, key, memo)) return;
  store(ctx, key, memo, value_.resolve(ctx).text, nullptr);
}

void LetPlan::store(interp::RunContext& ctx, const NameKey* key, LookupMemo* memo, uview value, const double* number) {
  const uview name = nameHasRefs_ ? uview(resolvedName_) : uview(name_);
  if (key) {
    putVariable(ctx, name, *key, value, number, memo);
  } else {
    putVariable(ctx, name, value);
  }
}

// The arithmetic form; false when the operands are no numbers and the plain form applies.
bool LetPlan::runArithmetic(interp::RunContext& ctx, const NameKey* key, LookupMemo* memo) {
  ResolvedText left = left_.resolve(ctx);
  if (!right_.plain()) {
    leftCopy_.assign(left.text);
    left = ResolvedText{leftCopy_};
  }
  const ResolvedText right = right_.resolve(ctx);
  const char16_t sep = ctx.rt.decimalSeparator;
  double r = 0;
  switch (compute(op_, left, right, sep, r)) {
    case Outcome::NotNumbers: return false;
    case Outcome::DivisionByZero: interp::performError(ctx, u"Division by zero"); return true;
    case Outcome::Result: break;
  }
  // A whole number's text reads back as exactly that number, so the variable keeps it beside the text
  // (either zero as the plain zero, as its text "0" reads).
  WholeNumberBuffer buf;
  const uview whole = formatWholeNumber(r, buf);
  if (!whole.empty()) {
    const double kept = r == 0 ? 0.0 : r;
    store(ctx, key, memo, whole, &kept);
  } else {
    store(ctx, key, memo, formatFloat(r, sep), nullptr);
  }
  return true;
}

static void cxLet(interp::RunContext& ctx, const ustr& params) { letAssign(ctx, params); }

std::span<const interp::HandlerEntry> letHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxLet", cxLet},
  };
  return rows;
}

}  // namespace cx::vars
