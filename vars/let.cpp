#include "vars/let.h"

#include "core/numbers.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "vars/expr_eval.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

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

// The arithmetic form: the first "+", else "*", else "/", else "-" of the whole text. Returns false
// when the text is not such a computation (the plain form then applies).
bool tryArithmetic(interp::RunContext& ctx, uview p, size_t eq, ustr& result, bool& divisionByZero) {
  size_t op = uview::npos;
  for (char16_t c : {u'+', u'*', u'/', u'-'}) {
    op = p.find(c);
    if (op != uview::npos) break;
  }
  if (op == uview::npos || op <= eq) return false;
  ustr left = resolveParam(ctx, p.substr(eq + 1, op - eq - 1));
  ustr right = resolveParam(ctx, p.substr(op + 1));
  double a = 0, b = 0;
  const char16_t sep = ctx.rt.decimalSeparator;
  bool plain = isPlainNumber(left, a) && isPlainNumber(right, b);
  if (!plain) {
    if (!parseDecimal(left, sep, a) || !parseDecimal(right, sep, b)) return false;
    if (p[op] == u'/' && b == 0) return false;  // the float division error falls to the plain form
  }
  double r = 0;
  switch (p[op]) {
    case u'+': r = a + b; break;
    case u'*': r = a * b; break;
    case u'-': r = a - b; break;
    default:
      if (b == 0) {
        divisionByZero = true;
        return true;
      }
      r = a / b;
  }
  result = formatFloat(r, sep);
  return true;
}

void applySideEffects(interp::RunContext& ctx, uview name, uview rawValue) {
  if (name != u"RND_SEED" && name != u"APP_TITLE" && name != u"DECIMAL_SEPARATOR" && name != u"THOUSAND_SEPARATOR")
    return;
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

static void cxLet(interp::RunContext& ctx, const ustr& params) { letAssign(ctx, params); }

std::span<const interp::HandlerEntry> letHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxLet", cxLet},
  };
  return rows;
}

}  // namespace cx::vars
