// The brace expression language: {(%a% + 1) * 2}, {UPPER(%name%) = "X"}. By the time text reaches
// this unit every %name% reference has been replaced by a literal, so the language has no variables:
// only literals, TRUE / FALSE, operators and built-in functions.
//
// EvaluateExpression compiles the text into a tree of typed nodes; the caller then reads the root as
// text or as a Boolean. Nodes evaluate lazily, on every read.
//
// Two kinds of trouble are reported differently:
//  - compile-time messages (syntax, types, parameters) go to the message sink as
//    "Line: <n> <message>" unless quiet. Some leave the caller without a value; the others keep a
//    value, but a node that was found unsound when it was built throws its message as a ScriptFault
//    when read, so a refused operation never yields a made-up result;
//  - faults while reading (integer division by zero, logarithm of a non-positive number, a text that
//    does not convert, ...) throw cx::ScriptFault, which the dispatcher reports as a script error.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/text.h"

namespace cx::vars {

// The order matters: a value can be read as any type at or before its own (a Boolean as Integer,
// an Integer as Float or String), and two operands combine in the earlier of their types.
enum TExprType { ttObject, ttString, ttFloat, ttInteger, ttEnumerated, ttBoolean };

enum TOperator {
  opNot,
  opExp,
  opMult,
  opDivide,
  opDiv,
  opMod,
  opAnd,
  opShl,
  opShr,
  opPlus,
  opMinus,
  opOr,
  opXor,
  opEq,
  opNEq,
  opLT,
  opGT,
  opLTE,
  opGTE
};

enum TMF {
  mfTrunc,
  mfRound,
  mfAbs,
  mfArcTan,
  mfCos,
  mfExp,
  mfFrac,
  mfInt,
  mfLn,
  mfPi,
  mfSin,
  mfSqr,
  mfSqrt,
  mfPower
};

enum TSF { sfUpper, sfLower, sfCopy, sfPos, sfLength, sfTrim, sfLTrim, sfRTrim };

// Display names used in messages: "Integer", "opPlus".
uview exprTypeName(TExprType t);
uview operatorName(TOperator op);

// Where compile-time and read-time messages go: a message box on Windows, standard error in the
// native build, a recorder in tests.
class ExprMessageSink {
 public:
  virtual ~ExprMessageSink() = default;
  virtual void show(uview message) = 0;
};

// Everything one compilation needs, shared by the nodes it builds so that a later read reports with
// the same line number and settings. The sink must outlive every read of the compiled value.
struct ExprContext {
  ExprMessageSink* sink = nullptr;
  int lineNumber = 0;
  bool quiet = false;
  char16_t decimalSeparator = u'.';

  void show(uview message) const;
};
using ExprContextPtr = std::shared_ptr<const ExprContext>;

class TExpression;
using IValue = std::shared_ptr<const TExpression>;

// Compiles text; nullptr when it yields no value (the reason was shown unless quiet).
IValue EvaluateExpression(uview text, int lineNumber, bool quiet, ExprMessageSink& sink,
                          char16_t decimalSeparator = u'.');

// ---------------------------------------------------------------------------------------------
// Nodes. A node's readers follow its ExprType: the base class converts from the node's own type to
// the one asked for (Integer -> Float -> String, Boolean -> Integer), so each node only computes the
// value of its own type.

class TExpression {
 public:
  TExpression(ExprContextPtr ctx, int depth) : ctx_(std::move(ctx)), depth_(depth) {}
  virtual ~TExpression() = default;
  TExpression(const TExpression&) = delete;
  TExpression& operator=(const TExpression&) = delete;

  virtual bool CheckParameters() const { return true; }
  virtual ustr AsString() const;
  virtual double AsFloat() const;
  virtual int64_t AsInteger() const;
  virtual bool AsBoolean() const;
  virtual TExprType ExprType() const = 0;
  // Name of the host type a value of this node maps to ("String", "Double", "Int64", "Boolean").
  virtual ustr TypeName() const;
  virtual uview className() const = 0;

  bool CanReadAs(TExprType aType) const;
  // Longest path to a leaf; the parser bounds it so that reading and releasing a tree cannot
  // exhaust the stack.
  int depth() const { return depth_; }

 protected:
  const ExprContext& ctx() const { return *ctx_; }
  const ExprContextPtr& ctxPtr() const { return ctx_; }

 private:
  ExprContextPtr ctx_;
  int depth_;
};

class TStringLiteral : public TExpression {
 public:
  TStringLiteral(ExprContextPtr ctx, ustr value)
      : TExpression(std::move(ctx), 1), FAsString(std::move(value)) {}
  ustr AsString() const override { return FAsString; }
  TExprType ExprType() const override { return ttString; }
  uview className() const override { return u"TStringLiteral"; }

 private:
  ustr FAsString;
};

class TFloatLiteral : public TExpression {
 public:
  TFloatLiteral(ExprContextPtr ctx, double value) : TExpression(std::move(ctx), 1), FAsFloat(value) {}
  double AsFloat() const override { return FAsFloat; }
  TExprType ExprType() const override { return ttFloat; }
  uview className() const override { return u"TFloatLiteral"; }

 private:
  double FAsFloat;
};

class TIntegerLiteral : public TExpression {
 public:
  TIntegerLiteral(ExprContextPtr ctx, int64_t value) : TExpression(std::move(ctx), 1), FAsInteger(value) {}
  int64_t AsInteger() const override { return FAsInteger; }
  TExprType ExprType() const override { return ttInteger; }
  uview className() const override { return u"TIntegerLiteral"; }

 private:
  int64_t FAsInteger;
};

class TBooleanLiteral : public TExpression {
 public:
  TBooleanLiteral(ExprContextPtr ctx, bool value) : TExpression(std::move(ctx), 1), FAsBoolean(value) {}
  bool AsBoolean() const override { return FAsBoolean; }
  TExprType ExprType() const override { return ttBoolean; }
  uview className() const override { return u"TBooleanLiteral"; }

 private:
  bool FAsBoolean;
};

// Stands in for a node that was refused when it was built (its message already shown): it keeps a
// type so that the rest of the expression can still be checked, and throws the message if read.
class TFaultyValue : public TExpression {
 public:
  TFaultyValue(ExprContextPtr ctx, TExprType type, ustr message)
      : TExpression(std::move(ctx), 1), type_(type), message_(std::move(message)) {}
  ustr AsString() const override;
  double AsFloat() const override;
  int64_t AsInteger() const override;
  bool AsBoolean() const override;
  TExprType ExprType() const override { return type_; }
  uview className() const override { return u"TFaultyValue"; }

 private:
  [[noreturn]] void fail() const;
  TExprType type_;
  ustr message_;
};

// Operand and result types of an operator, or nothing when the combination is refused.
// commonOperandType: the earlier of two types; nothing when exactly one is ttObject.
std::optional<TExprType> commonOperandType(TExprType a, TExprType b);
std::optional<TExprType> operatorResultType(TOperator op, TExprType operandType);
bool isRelational(TOperator op);

class TUnaryOp : public TExpression {
 public:
  TUnaryOp(ExprContextPtr ctx, TOperator op, IValue operand, TExprType resultType);
  ustr AsString() const override;
  double AsFloat() const override;
  int64_t AsInteger() const override;
  bool AsBoolean() const override;
  TExprType ExprType() const override { return resultType_; }
  uview className() const override { return u"TUnaryOp"; }

 private:
  IValue Operand;
  TExprType OperandType;
  TOperator Operator;
  TExprType resultType_;
};

class TBinaryOp : public TExpression {
 public:
  TBinaryOp(ExprContextPtr ctx, TOperator op, IValue operand1, IValue operand2, TExprType operandType,
            TExprType resultType);
  ustr AsString() const override;
  double AsFloat() const override;
  int64_t AsInteger() const override;
  bool AsBoolean() const override;
  TExprType ExprType() const override { return resultType_; }
  uview className() const override { return u"TBinaryOp"; }

 private:
  IValue Operand1, Operand2;
  TOperator Operator;
  TExprType OperandType;
  TExprType resultType_;
};

// Relational operators are always Boolean; read as text they give "TRUE" / "FALSE", as a number 1 / 0.
class TRelationalOp : public TExpression {
 public:
  TRelationalOp(ExprContextPtr ctx, TOperator op, IValue operand1, IValue operand2, TExprType operandType);
  bool AsBoolean() const override;
  TExprType ExprType() const override { return ttBoolean; }
  uview className() const override { return u"TRelationalOp"; }

 private:
  IValue Operand1, Operand2;
  TExprType OperandType;
  TOperator Operator;
};

// Base of the built-in functions: a name (as written, upper case) and the parameter list. Problems
// found while building (the checks of IF and of the type casts) are kept for the parser to show, and
// an unsound call throws its first problem when read.
class TFunction : public TExpression {
 public:
  TFunction(ExprContextPtr ctx, ustr name, std::vector<IValue> params);
  size_t ParameterCount() const { return FParameterList.size(); }
  const IValue& Param(size_t i) const { return FParameterList[i]; }
  const ustr& name() const { return name_; }
  const std::vector<ustr>& buildProblems() const { return problems_; }

 protected:
  void addProblem(ustr message) { problems_.push_back(std::move(message)); }
  void ensureSound() const;
  std::vector<IValue> FParameterList;

 private:
  ustr name_;
  std::vector<ustr> problems_;
};

// OBJECT, STRING, FLOAT, INTEGER, ENUMERATED, BOOLEAN.
class TTypeCast : public TFunction {
 public:
  TTypeCast(ExprContextPtr ctx, ustr name, std::vector<IValue> params, TExprType target);
  bool CheckParameters() const override { return ParameterCount() == 1; }
  ustr AsString() const override;
  double AsFloat() const override;
  int64_t AsInteger() const override;
  bool AsBoolean() const override;
  TExprType ExprType() const override { return Operator; }
  uview className() const override { return u"TTypeCast"; }

 private:
  TExprType OperandType = ttObject;
  TExprType Operator;  // the target type
};

class TMathExpression : public TFunction {
 public:
  TMathExpression(ExprContextPtr ctx, ustr name, std::vector<IValue> params, TMF op)
      : TFunction(std::move(ctx), std::move(name), std::move(params)), Operator(op) {}
  bool CheckParameters() const override;
  double AsFloat() const override;
  int64_t AsInteger() const override;
  TExprType ExprType() const override;
  uview className() const override { return u"TMathExpression"; }

 private:
  TMF Operator;
};

class TStringExpression : public TFunction {
 public:
  TStringExpression(ExprContextPtr ctx, ustr name, std::vector<IValue> params, TSF op)
      : TFunction(std::move(ctx), std::move(name), std::move(params)), Operator(op) {}
  bool CheckParameters() const override;
  ustr AsString() const override;
  int64_t AsInteger() const override;
  TExprType ExprType() const override;
  uview className() const override { return u"TStringExpression"; }

 private:
  TSF Operator;
};

// IF(cond, a, b): only the chosen branch is evaluated.
class TConditional : public TFunction {
 public:
  TConditional(ExprContextPtr ctx, ustr name, std::vector<IValue> params);
  ustr AsString() const override { return chosen().AsString(); }
  double AsFloat() const override { return chosen().AsFloat(); }
  int64_t AsInteger() const override { return chosen().AsInteger(); }
  bool AsBoolean() const override { return chosen().AsBoolean(); }
  TExprType ExprType() const override { return CommonType; }
  uview className() const override { return u"TConditional"; }

 private:
  const TExpression& chosen() const;
  TExprType CommonType = ttString;
};

// Builds the built-in function called name (upper case) with params, or nullptr when there is none.
std::shared_ptr<TFunction> makeFunction(const ExprContextPtr& ctx, const ustr& name,
                                        std::vector<IValue> params);

// x ^ y and POWER(x, y). An integral exponent is computed exactly for any base ((-2)^3 = -8);
// otherwise e^(y ln x), where a negative base is a fault.
double exprPower(double x, double y);

}  // namespace cx::vars
