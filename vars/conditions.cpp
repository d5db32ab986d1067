#include "vars/conditions.h"

#include "core/numbers.h"
#include "interp/errors.h"
#include "interp/run_context.h"
#include "vars/expr_eval.h"
#include "vars/params.h"

namespace cx::vars {

namespace {

void splitLabels(uview text, ConditionResult& r) {
  size_t c = text.find(u',');
  if (c == uview::npos) {
    r.label = ustr(text);
  } else {
    r.label = ustr(text.substr(0, c));
    r.elseLabel = ustr(text.substr(c + 1));
  }
}

bool compare(uview op, uview l, uview r) {
  double a = 0, b = 0;
  if (isPlainNumber(l, a) && isPlainNumber(r, b)) {
    if (op == u"=") return a == b;
    if (op == u"<") return a < b;
    if (op == u">") return a > b;
    return a != b;
  }
  int c = l.compare(r);  // ordinal on code units
  if (op == u"=") return c == 0;
  if (op == u"<") return c < 0;
  if (op == u">") return c > 0;
  return c != 0;
}

}  // namespace

ConditionResult EvaluateCondition(interp::RunContext& ctx, uview s, bool evaluate) {
  ConditionResult r;
  size_t close = s.find(u'}');
  if (!s.empty() && s[0] == u'{' && close != uview::npos && complexExpressionsEnabled(ctx)) {
    uview after = close + 2 <= s.size() ? s.substr(close + 2) : uview();
    if (evaluate) {
      uview inner = s.substr(1, close - 1);
      ustr expr = inner.find(u'%') != uview::npos ? getVariablesDelimed(ctx, inner) : resolveParam(ctx, inner);
      CompiledExpression e = compileExpression(ctx, expr);
      if (e) {
        r.value = e->AsBoolean();
      } else if (!ignoringErrors(ctx)) {
        ctx.rt.requestStop();
      }
    }
    splitLabels(after, r);
    return r;
  }

  ustr text(s);
  if (text.find(u',') == ustr::npos) text.push_back(u',');
  size_t op = ustr::npos;
  size_t opLen = 1;
  const bool hasNe = text.find(u"<>") != ustr::npos;
  if ((op = text.find(u'=')) != ustr::npos) {
  } else if (!hasNe && (op = text.find(u'<')) != ustr::npos) {
  } else if (!hasNe && (op = text.find(u'>')) != ustr::npos) {
  } else if (hasNe) {
    op = text.find(u"<>");
    opLen = 2;
  }
  if (op == ustr::npos) {
    if (evaluate) interp::performError(ctx, u"Missing =,<,> or <> in If Statement.");
    return r;
  }
  const uview t(text);
  const uview opText = t.substr(op, opLen);
  const uview r0 = t.substr(op + opLen);
  size_t brace = r0.find(u'}');
  uview labels;
  uview rightText;
  if (!r0.empty() && r0[0] == u'{' && brace != uview::npos) {
    rightText = r0.substr(0, brace + 1);
    labels = brace + 2 <= r0.size() ? r0.substr(brace + 2) : uview();
  } else {
    size_t comma = r0.find(u',');
    rightText = r0.substr(0, comma);
    labels = t.substr(t.find(u',') + 1);
  }
  if (evaluate) {
    ustr left = resolveParam(ctx, t.substr(0, op));
    ustr right = resolveParam(ctx, rightText);
    r.value = compare(opText, left, right);
  }
  splitLabels(labels, r);
  return r;
}

ustr LoopConditionExpression(interp::RunContext& ctx, uview c, uview defaultExpr) {
  size_t close = c.find(u'}');
  if (!c.empty() && c[0] == u'{' && close == c.size() - 1) return getVariablesDelimed(ctx, c.substr(1, c.size() - 2));
  ustr expr(defaultExpr);
  const char16_t sep = ctx.rt.decimalSeparator;
  for (uview o : {uview(u","), uview(u"="), uview(u">"), uview(u"<"), uview(u"<>"), uview(u">="), uview(u"<=")}) {
    size_t at = c.find(o);
    if (at == uview::npos) continue;
    ustr l = resolveParam(ctx, c.substr(0, at));
    ustr r = resolveParam(ctx, c.substr(at + o.size()));
    const uview op = o == u"," ? uview(u"=") : o;
    double a = 0, b = 0;
    if (parseDecimal(l, sep, a) && parseDecimal(r, sep, b)) {
      expr = l + ustr(op) + r;
    } else {
      expr = u"\"" + replaceAll(l, u"\"", u"\"\"") + u"\"" + ustr(op) + u"\"" + r + u"\"";
    }
  }
  return expr;
}

bool evaluateLoopCondition(interp::RunContext& ctx, uview condition, uview defaultExpr) {
  try {
    CompiledExpression e = compileExpression(ctx, LoopConditionExpression(ctx, condition, defaultExpr));
    return !e || e->AsBoolean();
  } catch (const std::exception&) {
    return true;
  }
}

}  // namespace cx::vars
