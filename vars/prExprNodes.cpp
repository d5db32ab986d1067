// Node behaviour of the expression language: default readers, literals, operators and their type
// rules.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/errors.h"
#include "core/numbers.h"
#include "vars/prExpr.h"

namespace cx::vars {

namespace {

constexpr char16_t kInvalidOp[] = u"Invalid floating point operation";

}  // namespace

uview exprTypeName(TExprType t) {
  // The array is indexed by the enum value, so its order must follow the declaration order of
  // TExprType.
  static constexpr uview kNames[] = {u"Object", u"String", u"Float", u"Integer", u"Enumerated", u"Boolean"};
  return kNames[t];
}

uview operatorName(TOperator op) {
  // The array is indexed by the enum value, so its order must follow the declaration order of
  // TOperator.
  static constexpr uview kNames[] = {u"opNot", u"opExp", u"opMult", u"opDivide", u"opDiv", u"opMod", u"opAnd",
                                     u"opShl", u"opShr", u"opPlus", u"opMinus",  u"opOr",  u"opXor", u"opEq",
                                     u"opNEq", u"opLT",  u"opGT",   u"opLTE",    u"opGTE"};
  return kNames[op];
}

void ExprContext::show(uview message) const {
  if (quiet || !sink) return;
  ustr line = u"Line: " + toDecimal(lineNumber) + u" ";
  line.append(message);
  sink->show(line);
}

// ---------------------------------------------------------------------------------------------
// Default readers: convert from the node's own type.

ustr TExpression::AsString() const {
  switch (ExprType()) {
    case ttFloat:
      // Float text uses the decimal separator given to the compilation, not a fixed one.
      return formatFloat(AsFloat(), ctx().decimalSeparator);
    case ttInteger:
      return toDecimal(AsInteger());
    case ttBoolean:
      return AsBoolean() ? u"TRUE" : u"FALSE";
    default:
      // Object and enumerated values never arise here; a String node that got here is a bug. Either
      // way there is no text to give, and a made-up one would be stored by the caller.
      throw ScriptFault(u"Cannot read " + ustr(exprTypeName(ExprType())) + u" as String");
  }
}

double TExpression::AsFloat() const {
  switch (ExprType()) {
    case ttInteger:
      // Integers beyond 2^53 in magnitude may be rounded by the conversion to double.
      return double(AsInteger());
    case ttBoolean:
      return AsBoolean() ? 1.0 : 0.0;
    default:
      ctx().show(u"Cannot read " + ustr(exprTypeName(ExprType())) + u" as Float");
      return 0;
  }
}

int64_t TExpression::AsInteger() const {
  // Only Boolean widens to Integer. A Float or String node that reaches this point is not
  // converted.
  if (ExprType() == ttBoolean) return AsBoolean() ? 1 : 0;
  ctx().show(u"Cannot read " + ustr(exprTypeName(ExprType())) + u" as Integer");
  return 0;
}

bool TExpression::AsBoolean() const {
  ctx().show(u"Cannot read " + ustr(exprTypeName(ExprType())) + u" as boolean");
  return false;
}

ustr TExpression::TypeName() const {
  switch (ExprType()) {
    case ttString:
      return u"String";
    case ttFloat:
      return u"Double";
    case ttInteger:
      return u"Int64";
    case ttBoolean:
      return u"Boolean";
    default:
      throw ScriptFault(u"Cannot provide TypeInfo for " + ustr(className()));
  }
}

bool TExpression::CanReadAs(TExprType aType) const {
  TExprType own = ExprType();
  // Object is compatible only with Object; otherwise the enum order decides. A Boolean (5) can be
  // read as Float (2), but a String (1) cannot be read as Integer (3).
  if (own == ttObject || aType == ttObject) return own == ttObject && aType == ttObject;
  return own >= aType;
}

// fail is noreturn, so the four readers below need no return statement.
void TFaultyValue::fail() const { throw ScriptFault(message_); }
ustr TFaultyValue::AsString() const { fail(); }
double TFaultyValue::AsFloat() const { fail(); }
int64_t TFaultyValue::AsInteger() const { fail(); }
bool TFaultyValue::AsBoolean() const { fail(); }

// ---------------------------------------------------------------------------------------------
// Type rules.

std::optional<TExprType> commonOperandType(TExprType a, TExprType b) {
  if (a == ttObject || b == ttObject) {
    if (a != b) return std::nullopt;
    return ttObject;
  }
  // For example, Integer and Float combine as min(3, 2), which is Float, so 1 + 2.5 is computed in
  // Float.
  return std::min(a, b);
}

bool isRelational(TOperator op) { return op >= opEq && op <= opGTE; }

std::optional<TExprType> operatorResultType(TOperator op, TExprType operandType) {
  const bool rel = isRelational(op);
  switch (operandType) {
    case ttString:
      // For text, + is concatenation, and the relational operators compare.
      if (op == opPlus) return ttString;
      if (rel) return ttBoolean;
      return std::nullopt;
    case ttFloat:
      if (op == opExp || op == opMult || op == opDivide || op == opPlus || op == opMinus) return ttFloat;
      if (rel) return ttBoolean;
      return std::nullopt;
    case ttInteger:
      // On integers, / and ^ give Float, so 7 / 2 is 3.5, while DIV gives 3.
      if (op == opExp || op == opDivide) return ttFloat;
      if (rel) return ttBoolean;
      return ttInteger;  // every other operator is defined on integers
    case ttBoolean:
      if (op == opNot || op == opAnd || op == opOr || op == opXor || op == opEq || op == opNEq)
        return ttBoolean;
      return std::nullopt;
    case ttObject:
      if (op == opEq || op == opNEq) return ttBoolean;
      return std::nullopt;
    case ttEnumerated:
      return std::nullopt;
  }
  return std::nullopt;
}

double exprPower(double x, double y) {
  if (std::isfinite(y) && y == std::trunc(y)) return std::pow(x, y);
  if (x < 0) throw ScriptFault(kInvalidOp);
  // A zero base is passed to pow so that log(0) is never taken: 0^0.5 is 0 and 0^-0.5 is infinity.
  if (x == 0) return std::pow(x, y);
  // For a positive base with a non-integral exponent, POWER(4, 0.5) is exp(0.5 * ln 4) = 2.
  return std::exp(y * std::log(x));
}

// ---------------------------------------------------------------------------------------------
// Unary operators: NOT, + and -.

TUnaryOp::TUnaryOp(ExprContextPtr ctx, TOperator op, IValue operand, TExprType resultType)
    : TExpression(std::move(ctx), operand->depth() + 1),
      Operand(std::move(operand)),
      OperandType(Operand->ExprType()),
      Operator(op),
      resultType_(resultType) {}

ustr TUnaryOp::AsString() const {
  if (resultType_ == ttString) return Operand->AsString();  // only "+" is allowed on text
  return TExpression::AsString();
}

double TUnaryOp::AsFloat() const {
  if (resultType_ != ttFloat) return TExpression::AsFloat();
  double v = Operand->AsFloat();
  return Operator == opMinus ? -v : v;
}

int64_t TUnaryOp::AsInteger() const {
  if (resultType_ != ttInteger) return TExpression::AsInteger();
  // The operand is taken as unsigned so that NOT and negation are defined on every bit pattern.
  // Bitwise NOT 0 gives -1.
  uint64_t v = uint64_t(Operand->AsInteger());
  if (Operator == opNot) return int64_t(~v);
  if (Operator == opMinus) return int64_t(0 - v);  // wraps: -(minimum) is the minimum
  return int64_t(v);
}

bool TUnaryOp::AsBoolean() const {
  if (resultType_ != ttBoolean) return TExpression::AsBoolean();
  // Only NOT yields a Boolean result among the unary operators.
  return !Operand->AsBoolean();
}

// ---------------------------------------------------------------------------------------------
// Binary operators.

TBinaryOp::TBinaryOp(ExprContextPtr ctx, TOperator op, IValue operand1, IValue operand2,
                     TExprType operandType, TExprType resultType)
    : TExpression(std::move(ctx), std::max(operand1->depth(), operand2->depth()) + 1),
      Operand1(std::move(operand1)),
      Operand2(std::move(operand2)),
      Operator(op),
      OperandType(operandType),
      resultType_(resultType) {}

ustr TBinaryOp::AsString() const {
  if (resultType_ != ttString) return TExpression::AsString();
  // Each operand is read as text, so an Integer operand combined in String contributes its decimal
  // form.
  return Operand1->AsString() + Operand2->AsString();
}

double TBinaryOp::AsFloat() const {
  if (resultType_ != ttFloat) return TExpression::AsFloat();
  // Both operands are read before the operator is chosen, so a fault in either surfaces for every
  // Float operator.
  double x = Operand1->AsFloat();
  double y = Operand2->AsFloat();
  switch (Operator) {
    case opExp:
      return exprPower(x, y);
    case opMult:
      return x * y;
    case opDivide:
      if (y == 0) {
        ctx().show(u"Cannot divide by zero");
        return 0;
      }
      return x / y;
    case opPlus:
      return x + y;
    case opMinus:
      return x - y;
    default:
      return TExpression::AsFloat();
  }
}

int64_t TBinaryOp::AsInteger() const {
  if (resultType_ != ttInteger) return TExpression::AsInteger();
  const int64_t a = Operand1->AsInteger();
  const int64_t b = Operand2->AsInteger();
  // Wrapping arithmetic is done on the unsigned representation, where overflow is defined.
  const uint64_t x = uint64_t(a), y = uint64_t(b);
  switch (Operator) {
    case opMult:
      // The product wraps on overflow: INT64_MAX * 2 gives -2.
      return int64_t(x * y);
    case opPlus:
      return int64_t(x + y);
    case opMinus:
      return int64_t(x - y);
    case opDiv:
    case opMod:
      if (b == 0) throw ScriptFault(u"Division by zero");
      // INT64_MIN / -1 has no int64 result and is undefined in C++, so it is refused rather than
      // computed.
      if (a == INT64_MIN && b == -1) throw ScriptFault(u"Integer overflow");
      return Operator == opDiv ? a / b : a % b;  // truncating; the remainder takes the dividend's sign
    case opAnd:
      return int64_t(x & y);
    case opOr:
      return int64_t(x | y);
    case opXor:
      return int64_t(x ^ y);
    case opShl:
      // The shift count is taken modulo 64, so a shift by 65 acts as a shift by 1.
      return int64_t(x << (y & 63));
    case opShr:
      return int64_t(x >> (y & 63));  // unsigned: fills with zeros
    default:
      return TExpression::AsInteger();
  }
}

bool TBinaryOp::AsBoolean() const {
  if (resultType_ != ttBoolean) return TExpression::AsBoolean();
  switch (Operator) {
    case opAnd:
      // && and || stop early. In FALSE AND x the right operand is never read, so a fault there
      // does not surface.
      return Operand1->AsBoolean() && Operand2->AsBoolean();
    case opOr:
      return Operand1->AsBoolean() || Operand2->AsBoolean();
    case opXor: {
      // XOR needs both values. Reading the left into a local fixes the order of the two reads.
      bool l = Operand1->AsBoolean();
      return l != Operand2->AsBoolean();
    }
    default:
      return TExpression::AsBoolean();
  }
}

// ---------------------------------------------------------------------------------------------
// Relational operators.

TRelationalOp::TRelationalOp(ExprContextPtr ctx, TOperator op, IValue operand1, IValue operand2,
                             TExprType operandType)
    : TExpression(std::move(ctx), std::max(operand1->depth(), operand2->depth()) + 1),
      Operand1(std::move(operand1)),
      Operand2(std::move(operand2)),
      OperandType(operandType),
      Operator(op) {}

namespace {

// Applies a relational operator to the sign of a three-way comparison.
bool relate(TOperator op, int cmp) {
  switch (op) {
    case opEq:
      return cmp == 0;
    case opNEq:
      return cmp != 0;
    case opLT:
      return cmp < 0;
    case opGT:
      return cmp > 0;
    case opLTE:
      return cmp <= 0;
    case opGTE:
      return cmp >= 0;
    default:
      return false;
  }
}

}  // namespace

bool TRelationalOp::AsBoolean() const {
  switch (OperandType) {
    case ttString: {
      // Ordinal on UTF-16 code units, case-sensitive: "a" < "B" is false.
      ustr a = Operand1->AsString();
      ustr b = Operand2->AsString();
      // The sign of compare feeds relate directly, so "abc" < "abd" holds.
      return relate(Operator, a.compare(b));
    }
    case ttFloat: {
      // Written out rather than through a three-way sign so that a NaN compares false, not equal.
      double a = Operand1->AsFloat(), b = Operand2->AsFloat();
      switch (Operator) {
        case opEq:
          return a == b;
        case opNEq:
          return a != b;
        case opLT:
          return a < b;
        case opGT:
          return a > b;
        case opLTE:
          return a <= b;
        case opGTE:
          return a >= b;
        default:
          return false;
      }
    }
    case ttInteger: {
      int64_t a = Operand1->AsInteger(), b = Operand2->AsInteger();
      // The sign comes from comparisons rather than a - b, which could overflow for operands far
      // apart.
      return relate(Operator, a < b ? -1 : (a > b ? 1 : 0));
    }
    case ttBoolean:
      if (Operator != opEq && Operator != opNEq) {
        ctx().show(u"cannot apply " + ustr(operatorName(Operator)) + u" to boolean operands");
        return false;
      }
      // Equality maps to sign 0 and inequality to 1, which gives the right answer only for opEq
      // and opNEq, as the test above ensures.
      return relate(Operator, Operand1->AsBoolean() == Operand2->AsBoolean() ? 0 : 1);
    default:
      // Object operands, and any other type not handled above, compare false.
      return false;
  }
}

}  // namespace cx::vars
