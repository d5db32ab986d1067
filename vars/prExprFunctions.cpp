// Built-in functions of the expression language: IF, the type casts, the math and the string
// functions.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/errors.h"
#include "core/numbers.h"
#include "vars/prExpr.h"

namespace cx::vars {

namespace {

// Message for faults raised by operations with no defined result: a conversion out of the int64
// range, LN of a non-positive number, SQRT of a negative one.
constexpr char16_t kInvalidOp[] = u"Invalid floating point operation";

// Depth of the deepest parameter, or 0 for an empty list, so PI() gets depth 1 from the
// constructor and a call whose deepest argument has depth 3 gets depth 4.
int maxDepth(const std::vector<IValue>& params) {
  int d = 0;
  for (const auto& p : params) d = std::max(d, p->depth());
  return d;
}

// A whole number to a 64-bit integer. NaN, the infinities and anything outside the range have no
// integer value: converting them in C++ is undefined, so they are a fault.
int64_t wholeToInt64(double whole) {
  constexpr double kTwo63 = 9223372036854775808.0;  // exactly representable
  // The range test is negated so that NaN, for which every comparison is false, also faults. The
  // upper bound is exclusive because 2^63 is one past the largest int64.
  if (!(whole >= -kTwo63 && whole < kTwo63)) throw ScriptFault(kInvalidOp);
  return int64_t(whole);
}

}  // namespace

// maxDepth reads params in the base initialiser, which runs before params is moved into
// FParameterList, so the depth is taken from the full list.
TFunction::TFunction(ExprContextPtr ctx, ustr name, std::vector<IValue> params)
    : TExpression(std::move(ctx), maxDepth(params) + 1),
      FParameterList(std::move(params)),
      name_(std::move(name)) {}

void TFunction::ensureSound() const {
  // The parser has shown these already; a read of an unsound call must not touch parameters that
  // are missing or of the wrong type.
  if (!problems_.empty()) throw ScriptFault(problems_.front());
  // Reached only when nothing was recorded while building. It catches counts and types that
  // CheckParameters refuses, such as SQRT("x") or COPY with a Float index.
  if (!CheckParameters()) throw ScriptFault(u"Invalid parameters to " + name_);
}

// ---------------------------------------------------------------------------------------------
// Type casts.

TTypeCast::TTypeCast(ExprContextPtr ctx, ustr name, std::vector<IValue> params, TExprType target)
    : TFunction(std::move(ctx), std::move(name), std::move(params)), Operator(target) {
  // With no single operand there is no type to check, so the other checks are skipped and
  // OperandType stays ttObject.
  if (ParameterCount() != 1) {
    addProblem(u"Invalid parameters to typecast");
    return;
  }
  OperandType = Param(0)->ExprType();
  auto incompatible = [this] {
    addProblem(u"Type " + ustr(exprTypeName(OperandType)) + u" is incompatible with type " +
               ustr(exprTypeName(Operator)));
  };
  // An Enumerated target is refused whatever the operand. Object may become only Object or String,
  // and nothing but Object may become Object.
  if (Operator == ttEnumerated) {
    addProblem(u"Cannot cast to enumerated");
  } else if (OperandType == ttObject && Operator != ttObject && Operator != ttString) {
    incompatible();
  } else if (Operator == ttObject && OperandType != ttObject) {
    incompatible();
  }
}

// Only a STRING cast reads its operand as text. Every other target formats its own value through
// the base reader, so INTEGER("42") read as text goes through AsInteger to 42 and then to "42".
ustr TTypeCast::AsString() const {
  ensureSound();
  if (Operator == ttString) return Param(0)->AsString();
  return TExpression::AsString();
}

double TTypeCast::AsFloat() const {
  ensureSound();
  if (Operator != ttFloat) return TExpression::AsFloat();
  // A non-text operand uses its own float reader, so Integer 3 gives 3.0 and Boolean TRUE gives
  // 1.0. Only a String operand needs parsing.
  if (OperandType != ttString) return Param(0)->AsFloat();
  ustr text = Param(0)->AsString();
  double v = 0;
  if (!parseDecimalStrict(text, v)) throw ScriptFault(u"Cannot convert " + text + u" to float");
  return v;
}

int64_t TTypeCast::AsInteger() const {
  ensureSound();
  if (Operator != ttInteger) return TExpression::AsInteger();
  // This is tested before the general case because a Float node has no integer reader of its own.
  // The value is truncated toward zero, so INTEGER(-2.7) is -2, and a Float beyond the int64 range
  // faults.
  if (OperandType == ttFloat) return wholeToInt64(std::trunc(Param(0)->AsFloat()));
  if (OperandType != ttString) return Param(0)->AsInteger();
  ustr text = Param(0)->AsString();
  int64_t v = 0;
  if (!parseInt64(text, v)) throw ScriptFault(u"Cannot convert " + text + u" to integer");
  return v;
}

bool TTypeCast::AsBoolean() const {
  ensureSound();
  if (Operator != ttBoolean) return TExpression::AsBoolean();
  switch (OperandType) {
    case ttString: {
      ustr text = Param(0)->AsString();
      // Matching ignores ASCII case, so "true" and "False" convert. Any other text, including "1"
      // and "", faults.
      if (equalsNoCaseAscii(text, u"TRUE")) return true;
      if (equalsNoCaseAscii(text, u"FALSE")) return false;
      throw ScriptFault(u"Cannot convert " + text + u" to Boolean");
    }
    case ttFloat:
      // A Float counts as true only when its magnitude exceeds 1E-30, so BOOLEAN(0.0) and
      // BOOLEAN(1E-40) are both false.
      return std::fabs(Param(0)->AsFloat()) > 1E-30;
    case ttInteger:
      return Param(0)->AsInteger() != 0;
    default:
      return Param(0)->AsBoolean();
  }
}

// ---------------------------------------------------------------------------------------------
// Math functions.

bool TMathExpression::CheckParameters() const {
  // PI reads no parameter, so its count and types are not checked.
  if (Operator == mfPi) return true;
  size_t wanted = Operator == mfPower ? 2 : 1;
  if (ParameterCount() != wanted) return false;
  // Integer and Boolean parameters pass because CanReadAs accepts any type at or after Float. A
  // String parameter is refused.
  for (const auto& p : FParameterList)
    if (!p->CanReadAs(ttFloat)) return false;
  return true;
}

TExprType TMathExpression::ExprType() const {
  return (Operator == mfTrunc || Operator == mfRound) ? ttInteger : ttFloat;
}

double TMathExpression::AsFloat() const {
  // TRUNC and ROUND are Integer nodes. Read as Float, they go through the base reader, which calls
  // AsInteger below, so the soundness check still runs there.
  if (ExprType() != ttFloat) return TExpression::AsFloat();
  ensureSound();
  if (Operator == mfPi) return 3.141592653589793;
  const double x = Param(0)->AsFloat();
  switch (Operator) {
    case mfAbs:
      return std::fabs(x);
    case mfArcTan:
      return std::atan(x);
    case mfCos:
      return std::cos(x);
    case mfExp:
      return std::exp(x);
    case mfFrac:
      return x - std::trunc(x);  // keeps the sign: FRAC(-2.5) is -0.5
    case mfInt:
      return std::trunc(x);
    case mfLn:
      // The test is written as !(x > 0) so that NaN faults along with zero and negative numbers.
      if (!(x > 0)) throw ScriptFault(kInvalidOp);
      return std::log(x);
    case mfSin:
      return std::sin(x);
    case mfSqr:
      return x * x;
    case mfSqrt:
      if (x < 0) throw ScriptFault(kInvalidOp);
      return std::sqrt(x);
    case mfPower:
      return exprPower(x, Param(1)->AsFloat());
    default:
      return TExpression::AsFloat();
  }
}

int64_t TMathExpression::AsInteger() const {
  if (ExprType() != ttInteger) return TExpression::AsInteger();
  ensureSound();
  // TRUNC cuts toward zero: TRUNC(-2.7) is -2 and TRUNC(2.7) is 2. Either result outside the int64
  // range faults in wholeToInt64.
  const double x = Param(0)->AsFloat();
  // ROUND honours the processor's rounding mode, which SetRoundMode changes (ties to even by default).
  return wholeToInt64(Operator == mfRound ? std::nearbyint(x) : std::trunc(x));
}

// ---------------------------------------------------------------------------------------------
// String functions.

bool TStringExpression::CheckParameters() const {
  switch (Operator) {
    case sfCopy:
      // The index and count must be integers already: COPY("abc", 1.5, 1) is refused, not rounded.
      return ParameterCount() == 3 && Param(0)->CanReadAs(ttString) && Param(1)->ExprType() == ttInteger &&
             Param(2)->ExprType() == ttInteger;
    case sfPos:
      return ParameterCount() == 2 && Param(0)->CanReadAs(ttString) && Param(1)->CanReadAs(ttString);
    default:
      return ParameterCount() == 1 && Param(0)->CanReadAs(ttString);
  }
}

TExprType TStringExpression::ExprType() const {
  return (Operator == sfPos || Operator == sfLength) ? ttInteger : ttString;
}

ustr TStringExpression::AsString() const {
  // POS and LENGTH are Integer nodes, so their text comes from the base reader formatting
  // AsInteger.
  if (ExprType() != ttString) return TExpression::AsString();
  ensureSound();
  // The first parameter is read once for every operator, before the switch.
  ustr s = Param(0)->AsString();
  switch (Operator) {
    case sfUpper:
      for (auto& c : s) c = asciiUpper(c);
      return s;
    case sfLower:
      for (auto& c : s) c = asciiLower(c);
      return s;
    case sfTrim:
      return trim(s);
    case sfLTrim:
      return trimLeft(s);
    case sfRTrim:
      return trimRight(s);
    case sfCopy: {
      // 1-based; an index below 1 counts as 1, and the count is clipped to the text.
      int64_t index = std::max<int64_t>(Param(1)->AsInteger(), 1);
      int64_t count = Param(2)->AsInteger();
      int64_t len = int64_t(s.size());
      if (count <= 0 || index > len) return {};
      return s.substr(size_t(index - 1), size_t(std::min(count, len - index + 1)));
    }
    default:
      return TExpression::AsString();
  }
}

int64_t TStringExpression::AsInteger() const {
  if (ExprType() != ttInteger) return TExpression::AsInteger();
  ensureSound();
  // LENGTH counts the code units of the text, not characters as written.
  if (Operator == sfLength) return int64_t(Param(0)->AsString().size());
  // POS takes the text to look for first. POS("lo", "hello") finds it at offset 3 and returns the
  // 1-based position 4; a text that is absent gives 0.
  ustr sub = Param(0)->AsString();
  ustr text = Param(1)->AsString();
  if (sub.empty()) return 0;  // an empty text is found nowhere
  size_t at = text.find(sub);
  return at == ustr::npos ? 0 : int64_t(at) + 1;
}

// ---------------------------------------------------------------------------------------------
// IF.

TConditional::TConditional(ExprContextPtr ctx, ustr name, std::vector<IValue> params)
    : TFunction(std::move(ctx), std::move(name), std::move(params)) {
  // The type is taken before the count check so that even a refused IF keeps its first branch's
  // type for checking the surrounding expression. With fewer than two parameters it stays String.
  if (ParameterCount() >= 2) CommonType = Param(1)->ExprType();
  if (ParameterCount() != 3) {
    addProblem(u"IF must have 3 parameters");
    return;
  }
  if (Param(0)->ExprType() != ttBoolean) addProblem(u"First parameter to If must be Boolean");
  // The branches must have exactly the same type, so IF(c, 1, 2.5) is refused rather than widened
  // to Float.
  if (Param(1)->ExprType() != Param(2)->ExprType()) addProblem(u"IF options must be the same type");
}

const TExpression& TConditional::chosen() const {
  ensureSound();
  // The condition is read on every access, and the caller then reads only the branch returned. A
  // fault in the other branch therefore never surfaces.
  return Param(0)->AsBoolean() ? *Param(1) : *Param(2);
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<TFunction> makeFunction(const ExprContextPtr& ctx, const ustr& name,
                                        std::vector<IValue> params) {
  struct CastRow {
    uview name;
    TExprType target;
  };
  static constexpr CastRow kCasts[] = {{u"OBJECT", ttObject},         {u"STRING", ttString},
                                       {u"FLOAT", ttFloat},           {u"INTEGER", ttInteger},
                                       {u"ENUMERATED", ttEnumerated}, {u"BOOLEAN", ttBoolean}};
  struct MathRow {
    uview name;
    TMF op;
  };
  static constexpr MathRow kMath[] = {
      {u"TRUNC", mfTrunc}, {u"ROUND", mfRound}, {u"ABS", mfAbs},   {u"ARCTAN", mfArcTan}, {u"COS", mfCos},
      {u"EXP", mfExp},     {u"FRAC", mfFrac},   {u"INT", mfInt},   {u"LN", mfLn},         {u"PI", mfPi},
      {u"SIN", mfSin},     {u"SQR", mfSqr},     {u"SQRT", mfSqrt}, {u"POWER", mfPower}};
  struct StringRow {
    uview name;
    TSF op;
  };
  static constexpr StringRow kStrings[] = {{u"UPPER", sfUpper}, {u"LOWER", sfLower},   {u"COPY", sfCopy},
                                           {u"POS", sfPos},     {u"LENGTH", sfLength}, {u"TRIM", sfTrim},
                                           {u"LTRIM", sfLTrim}, {u"RTRIM", sfRTrim}};

  // Names are matched exactly, so the caller must pass them in upper case. An unknown name such as
  // "FOO" falls through every table to nullptr.
  if (name == u"IF") return std::make_shared<TConditional>(ctx, name, std::move(params));
  for (const auto& row : kCasts)
    if (name == row.name) return std::make_shared<TTypeCast>(ctx, name, std::move(params), row.target);
  for (const auto& row : kMath)
    if (name == row.name) return std::make_shared<TMathExpression>(ctx, name, std::move(params), row.op);
  for (const auto& row : kStrings)
    if (name == row.name) return std::make_shared<TStringExpression>(ctx, name, std::move(params), row.op);
  return nullptr;
}

}  // namespace cx::vars
