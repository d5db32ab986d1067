/*
 * Parses and evaluates the conditions of If, While and Until, and reads an If condition's jump
 * labels. A condition is either a braced expression handed to the expression compiler, or "left op
 * right" whose sides are resolved as parameters and compared. EvaluateCondition does the split and
 * the comparison on every call, while ConditionPlan splits once and resolves its stored sides on
 * each evaluate. The loop conditions are rewritten into expression text and compiled.
 */
#include "vars/conditions.h"

#include "core/numbers.h"
#include "interp/errors.h"
#include "interp/run_context.h"
#include "vars/expr_eval.h"
#include "vars/params.h"

namespace cx::vars {

namespace {

// Only the first comma splits, so "A,B,C" gives label "A" and else-label "B,C".
void splitLabels(uview text, ConditionResult& r) {
  size_t c = text.find(u',');
  if (c == uview::npos) {
    r.label = ustr(text);
  } else {
    r.label = ustr(text.substr(0, c));
    r.elseLabel = ustr(text.substr(c + 1));
  }
}

// op: "=", "<", ">", or "!" for "<>".
bool compare(char16_t op, const ResolvedText& l, const ResolvedText& r) {
  // Numeric comparison needs both sides to be plain numbers: "10" > "9", but "10a" against "9"
  // falls to the text order and is less.
  double a = 0, b = 0;
  if (l.plainNumber(a) && r.plainNumber(b)) {
    if (op == u'=') return a == b;
    if (op == u'<') return a < b;
    if (op == u'>') return a > b;
    return a != b;
  }
  int c = l.text.compare(r.text);  // ordinal on code units
  if (op == u'=') return c == 0;
  if (op == u'<') return c < 0;
  if (op == u'>') return c > 0;
  return c != 0;
}

// Where the parts of a condition that is not braced lie.
struct ConditionParts {
  ustr text;  // the condition, with a comma appended when it has none
  size_t op = ustr::npos, opLen = 1;
  uview left, right, labels;
};

// False when the condition has no operator.
bool splitCondition(uview s, ConditionParts& p) {
  p.text = ustr(s);
  ustr& text = p.text;
  // The appended comma gives the non-braced branch below a comma to stop at, so "x=5" still yields
  // right "5" and empty labels.
  if (text.find(u',') == ustr::npos) text.push_back(u',');
  size_t op = ustr::npos;
  const bool hasNe = text.find(u"<>") != ustr::npos;
  // "=" is looked for first anywhere, so "a<=b" splits at "=" with left "a<". Any "<>" in the text
  // stops the single "<" and ">" searches.
  if ((op = text.find(u'=')) != ustr::npos) {
  } else if (!hasNe && (op = text.find(u'<')) != ustr::npos) {
  } else if (!hasNe && (op = text.find(u'>')) != ustr::npos) {
  } else if (hasNe) {
    op = text.find(u"<>");
    p.opLen = 2;
  }
  if (op == ustr::npos) return false;
  p.op = op;
  const uview t(text);
  const uview r0 = t.substr(op + p.opLen);
  size_t brace = r0.find(u'}');
  // A braced right side runs to its "}", and the labels start two characters later, past the "}"
  // and the comma after it.
  if (!r0.empty() && r0[0] == u'{' && brace != uview::npos) {
    p.right = r0.substr(0, brace + 1);
    p.labels = brace + 2 <= r0.size() ? r0.substr(brace + 2) : uview();
  } else {
    size_t comma = r0.find(u',');
    p.right = r0.substr(0, comma);
    p.labels = t.substr(t.find(u',') + 1);
  }
  p.left = t.substr(0, op);
  return true;
}

// "<>" is carried as the single code '!', which compare treats as not-equal.
char16_t opCode(const ConditionParts& p) { return p.opLen == 2 ? u'!' : p.text[p.op]; }

bool bracedCondition(uview s) { return !s.empty() && s[0] == u'{' && s.find(u'}') != uview::npos; }

}  // namespace

ConditionResult EvaluateCondition(interp::RunContext& ctx, uview s, bool evaluate) {
  ConditionResult r;
  size_t close = s.find(u'}');
  if (!s.empty() && s[0] == u'{' && close != uview::npos && complexExpressionsEnabled(ctx)) {
    // close + 2 skips the "}" and the comma after it. Shorter text has no labels.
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

  ConditionParts parts;
  if (!splitCondition(s, parts)) {
    // With no operator the labels stay empty, even when evaluate is false.
    if (evaluate) interp::performError(ctx, u"Missing =,<,> or <> in If Statement.");
    return r;
  }
  if (evaluate) {
    const ustr left = resolveParam(ctx, parts.left);
    const ustr right = resolveParam(ctx, parts.right);
    r.value = compare(opCode(parts), ResolvedText{left}, ResolvedText{right});
  }
  splitLabels(parts.labels, r);
  return r;
}

ConditionPlan::ConditionPlan(uview s) {
  ConditionParts parts;
  // A braced condition is never simple, whatever the complex-expression setting, so
  // EvaluateCondition always serves it.
  if (bracedCondition(s) || !splitCondition(s, parts)) return;
  simple_ = true;
  op_ = opCode(parts);
  left_ = ParamPlan(parts.left);
  right_ = ParamPlan(parts.right);
  ConditionResult labels;
  splitLabels(parts.labels, labels);
  label_ = std::move(labels.label);
  elseLabel_ = std::move(labels.elseLabel);
}

bool ConditionPlan::evaluate(interp::RunContext& ctx) {
  ResolvedText left = left_.resolve(ctx);
  // A right side that is not plain is resolved by more work, so the left text is first copied into
  // a member and compared from there.
  if (!right_.plain()) {
    leftCopy_.assign(left.text);
    left = ResolvedText{leftCopy_};
  }
  return compare(op_, left, right_.resolve(ctx));
}

ustr LoopConditionExpression(interp::RunContext& ctx, uview c, uview defaultExpr) {
  size_t close = c.find(u'}');
  // A brace pair only counts when the "}" is the last character.
  if (!c.empty() && c[0] == u'{' && close == c.size() - 1) return getVariablesDelimed(ctx, c.substr(1, c.size() - 2));
  ustr expr(defaultExpr);
  const char16_t sep = ctx.rt.decimalSeparator;
  // Each operator found replaces the expression, so the last match in this order wins. "a<=b" is
  // split at "=", then at "<", and finally at "<=" into "a" and "b".
  for (uview o : {uview(u","), uview(u"="), uview(u">"), uview(u"<"), uview(u"<>"), uview(u">="), uview(u"<=")}) {
    size_t at = c.find(o);
    if (at == uview::npos) continue;
    ustr l = resolveParam(ctx, c.substr(0, at));
    ustr r = resolveParam(ctx, c.substr(at + o.size()));
    // A comma stands for equality.
    const uview op = o == u"," ? uview(u"=") : o;
    double a = 0, b = 0;
    if (parseDecimal(l, sep, a) && parseDecimal(r, sep, b)) {
      expr = l + ustr(op) + r;
    } else {
      // A side that is not a number is compared as quoted text, with any quote in the left side
      // doubled.
      expr = u"\"" + replaceAll(l, u"\"", u"\"\"") + u"\"" + ustr(op) + u"\"" + r + u"\"";
    }
  }
  return expr;
}

bool evaluateLoopCondition(interp::RunContext& ctx, uview condition, uview defaultExpr) {
  try {
    CompiledExpression e = compileExpression(ctx, LoopConditionExpression(ctx, condition, defaultExpr));
    // A null compile result counts as true, as does any exception below.
    return !e || e->AsBoolean();
  } catch (const std::exception&) {
    return true;
  }
}

}  // namespace cx::vars
