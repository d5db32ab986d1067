// Compiler of the expression language: a recursive-descent parser over four binary precedence
// levels (relational; + - OR XOR; * / DIV MOD AND SHL SHR; ^), all left-associative, over factors.
#include <stdexcept>

#include "core/numbers.h"
#include "vars/prExpr.h"

namespace cx::vars {

namespace {

// Bounds that keep a hostile or generated expression from exhausting the stack: nesting of
// parentheses, unary operators and calls (parser recursion), and the depth of the built tree
// (recursion when the value is read and when it is released).
constexpr int kMaxNesting = 200;
constexpr int kMaxTreeDepth = 1000;

constexpr size_t kMaxNumberLength = 28;

// Internal: a failure while parsing that is reported as "Error Parsing Expression".
class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Internal: a message that leaves the caller without a value has been shown; compilation ends
// there, so one mistake shows one message box rather than one per enclosing parenthesis.
struct Dropped {};

constexpr bool isBlank(char16_t c) { return c < 33; }
constexpr bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
constexpr bool isNameChar(char16_t c) { return isAsciiLetter(c) || isDigit(c) || c == u'_'; }
constexpr bool isHexDigit(char16_t c) {
  return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Binary precedence level of an operator: 1 relational ... 4 "^"; 0 for NOT, which is only unary.
int levelOf(TOperator op) {
  switch (op) {
    case opEq:
    case opNEq:
    case opLT:
    case opGT:
    case opLTE:
    case opGTE:
      return 1;
    case opPlus:
    case opMinus:
    case opOr:
    case opXor:
      return 2;
    case opMult:
    case opDivide:
    case opDiv:
    case opMod:
    case opAnd:
    case opShl:
    case opShr:
      return 3;
    case opExp:
      return 4;
    default:
      return 0;
  }
}

struct OperatorAt {
  TOperator op;
  size_t length;
};

class Parser {
 public:
  Parser(uview text, ExprContextPtr ctx) : text_(text), ctx_(std::move(ctx)) {}

  IValue compile() {
    try {
      IValue v = level(1);
      if (pos_ < text_.size()) drop(ustr(1, text_[pos_]) + u" not appropriate");
      return v;
    } catch (const Dropped&) {
      return nullptr;
    } catch (const std::exception&) {
      show(u"Error Parsing Expression");
      return nullptr;
    }
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  char16_t cur() const { return atEnd() ? char16_t(0) : text_[pos_]; }
  char16_t at(size_t i) const { return i < text_.size() ? text_[i] : char16_t(0); }
  void skipBlanks() {
    while (!atEnd() && isBlank(text_[pos_])) ++pos_;
  }
  void show(uview message) const { ctx_->show(message); }
  [[noreturn]] void drop(uview message) const {
    show(message);
    throw Dropped{};
  }

  // The operator at the current position, without consuming it. A word operator is recognised only
  // in full: up to four name characters are read, so "ANDX" or "AN" is no operator.
  std::optional<OperatorAt> peekOperator() const {
    const char16_t c = cur();
    switch (c) {
      case u'*':
        return OperatorAt{opMult, 1};
      case u'+':
        return OperatorAt{opPlus, 1};
      case u'-':
        return OperatorAt{opMinus, 1};
      case u'/':
        return OperatorAt{opDivide, 1};
      case u'^':
        return OperatorAt{opExp, 1};
      case u'=':
        return OperatorAt{opEq, 1};
      case u'<':
        if (at(pos_ + 1) == u'=') return OperatorAt{opLTE, 2};
        if (at(pos_ + 1) == u'>') return OperatorAt{opNEq, 2};
        return OperatorAt{opLT, 1};
      case u'>':
        if (at(pos_ + 1) == u'=') return OperatorAt{opGTE, 2};
        return OperatorAt{opGT, 1};
      default:
        break;
    }
    if (!isAsciiLetter(c)) return std::nullopt;
    ustr word;
    for (size_t i = pos_; i < text_.size() && word.size() < 4 && isNameChar(text_[i]); ++i)
      word.push_back(asciiUpper(text_[i]));
    static constexpr struct {
      uview word;
      TOperator op;
    } kWords[] = {{u"NOT", opNot}, {u"DIV", opDiv}, {u"MOD", opMod}, {u"AND", opAnd},
                  {u"SHL", opShl}, {u"SHR", opShr}, {u"OR", opOr},   {u"XOR", opXor}};
    for (const auto& w : kWords)
      if (word == w.word) return OperatorAt{w.op, word.size()};
    return std::nullopt;
  }

  // Parsers below never return nullptr: a failure either drops the compilation or throws.
  IValue level(int n) {
    if (n > 4) return factor();
    IValue left = level(n + 1);
    for (;;) {
      skipBlanks();
      const char16_t c = cur();
      if (atEnd() || c == u')' || c == u',') break;
      auto op = peekOperator();
      if (!op || levelOf(op->op) != n) break;
      pos_ += op->length;
      IValue right = level(n + 1);
      left = combine(op->op, std::move(left), std::move(right));
    }
    return left;
  }

  IValue factor() {
    skipBlanks();
    IValue v = primary();
    skipBlanks();
    // Object values, whose properties a "." would read, never arise in this system.
    return v;
  }

  IValue primary() {
    if (nesting_ >= kMaxNesting) throw ParseError("expression nested too deeply");
    struct Nest {
      int& n;
      explicit Nest(int& counter) : n(counter) { ++n; }
      ~Nest() { --n; }
    } nest(nesting_);

    skipBlanks();
    if (auto op = peekOperator()) {
      if (op->op != opPlus && op->op != opMinus && op->op != opNot)
        drop(ustr(operatorName(op->op)) + u" not allowed here");
      // A sign or NOT binds to the next primary only: -2^2 is (-2)^2 and NOT a = b is (NOT a) = b.
      pos_ += op->length;
      return unary(op->op, primary());
    }
    const char16_t c = cur();
    if (c == u'"') return stringLiteral();
    if (c == u'$') return hexLiteral();
    if (c == u'(') return subExpression();
    if (isDigit(c)) return number();
    if (isAsciiLetter(c) || c == u'_') return nameOrCall();
    drop(atEnd() || c == u')' || c == u',' ? u"Unexpected end of factor" : u"Syntax error");
  }

  IValue stringLiteral() {
    ++pos_;  // opening quote
    ustr value;
    for (;;) {
      if (atEnd()) {
        show(u"Unterminated string");  // the literal keeps what was read
        break;
      }
      char16_t c = text_[pos_++];
      if (c == u'"') {
        if (cur() != u'"') break;
        ++pos_;  // "" stands for one quote
      }
      value.push_back(c);
    }
    return std::make_shared<TStringLiteral>(ctx_, std::move(value));
  }

  // "$" and hexadecimal digits: a 32-bit word, so $FFFFFFFF is -1.
  IValue hexLiteral() {
    ++pos_;
    uint64_t value = 0;
    bool any = false, tooBig = false;
    while (isHexDigit(cur())) {
      char16_t d = cur();
      int digit = isDigit(d) ? d - u'0' : (asciiUpper(d) - u'A' + 10);
      value = (value << 4) | uint64_t(digit);
      if (value > 0xFFFFFFFFu) tooBig = true;
      any = true;
      ++pos_;
    }
    if (!any || tooBig) drop(u"Invalid char in hex number");
    return std::make_shared<TIntegerLiteral>(ctx_, int64_t(int32_t(uint32_t(value))));
  }

  IValue subExpression() {
    ++pos_;
    skipBlanks();
    if (atEnd() || cur() == u')') drop(u"invalid sub-expression");
    IValue v = level(1);
    if (cur() == u')') {
      ++pos_;
    } else {
      show(u" ) expected");  // the value stands
    }
    return v;
  }

  // digits [. digits] [(e|E) [-] digits]
  IValue number() {
    const size_t start = pos_;
    bool isFloat = false, bad = false;
    while (isDigit(cur())) ++pos_;
    if (cur() == u'.') {
      isFloat = true;
      ++pos_;
      while (isDigit(cur())) ++pos_;
    }
    if (cur() == u'e' || cur() == u'E') {
      isFloat = true;
      ++pos_;
      if (cur() == u'-') ++pos_;
      if (!isDigit(cur())) bad = true;
      while (isDigit(cur())) ++pos_;
    }
    if (cur() == u'.' || cur() == u'e' || cur() == u'E') bad = true;  // a second "." or exponent
    uview literal = text_.substr(start, pos_ - start);
    if (bad || literal.size() > kMaxNumberLength) drop(u"Bad numeric format");
    if (isFloat) {
      double v = 0;
      if (!parseDecimalStrict(literal, v)) throw ParseError("float literal out of range");
      return std::make_shared<TFloatLiteral>(ctx_, v);
    }
    int64_t v = 0;
    if (!parseInt64(literal, v)) throw ParseError("integer literal out of range");
    return std::make_shared<TIntegerLiteral>(ctx_, v);
  }

  IValue nameOrCall() {
    ustr name;
    while (isNameChar(cur())) name.push_back(asciiUpper(text_[pos_++]));
    if (name == u"TRUE" || name == u"FALSE") return std::make_shared<TBooleanLiteral>(ctx_, name == u"TRUE");
    skipBlanks();
    std::vector<IValue> params;
    if (cur() == u'(') parameterList(params);
    auto fn = makeFunction(ctx_, name, std::move(params));
    if (!fn) drop(u"Unknown Identifier " + name);
    checkDepth(*fn);
    // The call is kept either way (it throws its problem when read), as a refused call does not
    // stop the rest of the expression from being checked.
    for (const auto& problem : fn->buildProblems()) show(problem);
    if (fn->buildProblems().empty() && !fn->CheckParameters()) show(u"Invalid parameters to " + name);
    return fn;
  }

  // "(" expr { "," expr } ")"; "()" is an empty list.
  void parameterList(std::vector<IValue>& params) {
    ++pos_;
    skipBlanks();
    if (cur() == u')') {
      ++pos_;
      return;
    }
    for (;;) {
      params.push_back(level(1));
      skipBlanks();
      if (cur() == u',') {
        ++pos_;
        continue;
      }
      if (cur() == u')') {
        ++pos_;
      } else {
        show(u"Incorrectly formed parameters");  // the parameters read so far stand
      }
      return;
    }
  }

  void checkDepth(const TExpression& node) const {
    if (node.depth() > kMaxTreeDepth) throw ParseError("expression too deep");
  }

  IValue refuse(TExprType type, ustr message) const {
    show(message);
    return std::make_shared<TFaultyValue>(ctx_, type, std::move(message));
  }

  IValue combine(TOperator op, IValue left, IValue right) {
    const bool rel = isRelational(op);
    const TExprType t1 = left->ExprType(), t2 = right->ExprType();
    auto operandType = commonOperandType(t1, t2);
    if (!operandType) {
      return refuse(rel ? ttBoolean : t1, u"Type " + ustr(exprTypeName(t1)) + u" is incompatible with type " +
                                              ustr(exprTypeName(t2)));
    }
    auto resultType = operatorResultType(op, *operandType);
    if (!resultType) {
      return refuse(
          rel ? ttBoolean : *operandType,
          u"Operator " + ustr(operatorName(op)) + u" incompatible with " + ustr(exprTypeName(*operandType)));
    }
    IValue node;
    if (rel) {
      node = std::make_shared<TRelationalOp>(ctx_, op, std::move(left), std::move(right), *operandType);
    } else {
      node =
          std::make_shared<TBinaryOp>(ctx_, op, std::move(left), std::move(right), *operandType, *resultType);
    }
    checkDepth(*node);
    return node;
  }

  IValue unary(TOperator op, IValue operand) {
    const TExprType t = operand->ExprType();
    if (op != opNot && op != opPlus && op != opMinus)
      return refuse(t, ustr(operatorName(op)) + u" is not simple unary operator");
    auto resultType = operatorResultType(op, t);
    if (!resultType)
      return refuse(t,
                    u"Operator " + ustr(operatorName(op)) + u" incompatible with " + ustr(exprTypeName(t)));
    IValue node = std::make_shared<TUnaryOp>(ctx_, op, std::move(operand), *resultType);
    checkDepth(*node);
    return node;
  }

  uview text_;
  ExprContextPtr ctx_;
  size_t pos_ = 0;
  int nesting_ = 0;
};

}  // namespace

IValue EvaluateExpression(uview text, int lineNumber, bool quiet, ExprMessageSink& sink,
                          char16_t decimalSeparator) {
  auto ctx = std::make_shared<ExprContext>();
  ctx->sink = &sink;
  ctx->lineNumber = lineNumber;
  ctx->quiet = quiet;
  ctx->decimalSeparator = decimalSeparator;
  return Parser(text, std::move(ctx)).compile();
}

}  // namespace cx::vars
