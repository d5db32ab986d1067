#include "vars/prExpr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/numbers.h"

namespace cx::vars {
namespace {

class Recorder : public ExprMessageSink {
 public:
  void show(uview message) override { shown.push_back(toUtf8(message)); }
  std::vector<std::string> shown;
};

// One compilation with its messages, line prefix removed (checked once on its own).
struct Compiled {
  IValue value;
  Recorder sink;

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& m : sink.shown)
      out.push_back(m.rfind("Line: 7 ", 0) == 0 ? m.substr(8) : "<no prefix> " + m);
    return out;
  }
  std::string text() const { return toUtf8(value->AsString()); }
};

std::unique_ptr<Compiled> compile(const std::string& text, bool quiet = false, char16_t sep = u'.') {
  auto c = std::make_unique<Compiled>();
  c->value = EvaluateExpression(U(text), 7, quiet, c->sink, sep);
  return c;
}

using Messages = std::vector<std::string>;

// The message text a ScriptFault thrown by reading the value carries, or "" when nothing is thrown.
std::string readFault(const IValue& v) {
  try {
    v->AsString();
  } catch (const ScriptFault& f) {
    return toUtf8(f.message());
  }
  return "";
}

struct ValueRow {
  const char* expr;
  const char* text;
};

void expectValues(const std::vector<ValueRow>& rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expr);
    auto c = compile(row.expr);
    ASSERT_TRUE(c->value);
    EXPECT_EQ(c->text(), row.text);
    EXPECT_EQ(c->messages(), Messages{});
  }
}

TEST(Expr, OperatorsAndTypeRules) {
  expectValues({
      {"7/2", "3.5"},
      {"7 DIV 2", "3"},
      {"-7 MOD 2", "-1"},
      {"7 mod -2", "1"},
      {"2^3", "8"},
      {"1 + 2.5", "3.5"},
      {"0.1*3", "0.3"},
      {"1 + \"a\"", "1a"},  // the Integer is read as text
      {"\"a\" + 1.5", "a1.5"},
      {"TRUE + 1", "2"},
      {"(1 < 2) + 1", "2"},
      {"+\"a\"", "a"},
      {"1 = 1", "TRUE"},
      {"2.5 > 2", "TRUE"},
      {"3 <= 3", "TRUE"},
      {"3 >= 4", "FALSE"},
      {"TRUE <> FALSE", "TRUE"},
      {"\"a\" < \"b\"", "TRUE"},
      {"\"a\" < \"B\"", "FALSE"},  // ordinal, case-sensitive
      {"\"ab\" < \"abc\"", "TRUE"},
      {"\"abc\" <> \"ABC\"", "TRUE"},
      {"\"\xEF\xBD\x81\" > \"\xF0\x9F\x98\x80\"", "TRUE"},  // code units: U+FF41 above a surrogate
      {"TRUE XOR FALSE", "TRUE"},
      {"NOT TRUE OR TRUE", "TRUE"},
      {"5 SHL 2", "20"},
      {"-1 SHR 60", "15"},  // zero fill
      {"1 SHL 64", "1"},    // the count is taken modulo 64
      {"1 SHL 65", "2"},
      {"6 XOR 3", "5"},
      {"6 OR 3", "7"},
      {"NOT 0", "-1"},
      {"9223372036854775807 + 1", "-9223372036854775808"},  // wraps
      {"3037000500 * 3037000500", "-9223372036709301616"},
      {"-(9223372036854775807 + 1)", "-9223372036854775808"},
      {"(-2)^2", "4"},
      {"(-2)^3", "-8"},
      {"POWER(-2, 3)", "-8"},
      {"4 ^ 0.5", "2"},
      {"2 ^ -1", "0.5"},
      {"0 ^ 0.5", "0"},
      {"1/3", "0.333333333333333"},
      {"1E20 * 10", "1E21"},
  });
}

TEST(Expr, PrecedenceAndAssociativity) {
  expectValues({
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"2 + 3 * 4 ^ 2", "50"},
      {"2 ^ 3 ^ 2", "64"},  // left to right
      {"10 - 4 - 3", "3"},
      {"100 DIV 10 DIV 5", "2"},
      {"-2^2", "4"},  // the sign binds to the primary
      {"2 * -3", "-6"},
      {"1 - -1", "2"},
      {"NOT TRUE = FALSE", "TRUE"},  // (NOT TRUE) = FALSE
      {"1 + 2 = 3", "TRUE"},
      {"1 < 2 = TRUE", "TRUE"},
      {"6 AND 3 + 1", "3"},  // AND is multiplicative
      {"1 OR 2 * 3", "7"},
      {"  1\t+\n2  ", "3"},
      {"7 div 2", "3"},
  });
}

TEST(Expr, Literals) {
  expectValues({
      {"$FF", "255"},
      {"$ff + 1", "256"},
      {"$FFFFFFFF", "-1"},  // a 32-bit word
      {"$7fffffff", "2147483647"},
      {"$000000010", "16"},
      {"\"say \"\"hi\"\"\"", "say \"hi\""},
      {"\"\"", ""},
      {"1.5E3", "1500"},
      {"15e-1", "1.5"},
      {"2.", "2"},
      {"1E20", "1E20"},
      {"0.00000000000000000000000001", "1E-26"},  // 28 characters
      {"9223372036854775807", "9223372036854775807"},
      {"true", "TRUE"},
      {"False", "FALSE"},
  });
}

TEST(Expr, Functions) {
  expectValues({
      {"IF(1 > 2, \"yes\", \"no\")", "no"},
      {"IF(TRUE, 1, 2) + 1", "2"},
      {"if (1 < 2, 1.5, 2.5)", "1.5"},
      {"COPY(\"abcdef\", 2, 3)", "bcd"},
      {"COPY(\"abc\", 0, 2)", "ab"},
      {"COPY(\"abc\", 3, 10)", "c"},
      {"COPY(\"abc\", 4, 1)", ""},
      {"COPY(\"abc\", 2, -1)", ""},
      {"COPY(\"abc\", 9223372036854775807, 9223372036854775807)", ""},
      {"COPY(\"abc\", -9223372036854775807, 9223372036854775807)", "abc"},
      {"POS(\"c\", \"abcabc\")", "3"},
      {"POS(\"x\", \"abc\")", "0"},
      {"POS(\"\", \"abc\")", "0"},
      {"LENGTH(\"\xF0\x9F\x98\x80\")", "2"},    // UTF-16 code units
      {"UPPER(\"aB\xC3\xA9\")", "AB\xC3\xA9"},  // ASCII letters only
      {"LOWER(\"\xC3\x80"
       "BC\")",
       "\xC3\x80"
       "bc"},
      {"UPPER(1.5)", "1.5"},
      {"TRIM(\" \t a b \x01\")", "a b"},
      {"LTRIM(\" a \")", "a "},
      {"RTRIM(\" a \")", " a"},
      {"TRUNC(-2.7)", "-2"},
      {"ROUND(2.5)", "2"},  // ties to even
      {"ROUND(3.5)", "4"},
      {"ROUND(-2.5)", "-2"},
      {"ROUND(TRUE)", "1"},
      {"ABS(-3)", "3"},
      {"FRAC(-2.5)", "-0.5"},
      {"INT(-2.5)", "-2"},
      {"SQR(3)", "9"},
      {"SQRT(16)", "4"},
      {"LN(1)", "0"},
      {"EXP(0)", "1"},
      {"COS(0)", "1"},
      {"SIN(0)", "0"},
      {"ARCTAN(1) * 4", "3.14159265358979"},
      {"PI", "3.14159265358979"},
      {"PI()", "3.14159265358979"},
      {"POWER(2, 10)", "1024"},
      {"STRING(1.5) + \"x\"", "1.5x"},
      {"FLOAT(\"1.5e3\")", "1500"},
      {"FLOAT(2) / 4", "0.5"},
      {"INTEGER(\"$10\")", "16"},
      {"INTEGER(\"-42\") + 1", "-41"},
      {"INTEGER(2.9)", "2"},
      {"INTEGER(-2.9)", "-2"},
      {"INTEGER(TRUE)", "1"},
      {"BOOLEAN(\"tRuE\")", "TRUE"},
      {"BOOLEAN(0.5)", "TRUE"},
      {"BOOLEAN(1E-31)", "FALSE"},
      {"BOOLEAN(0)", "FALSE"},
      {"BOOLEAN(-3)", "TRUE"},
  });
}

TEST(Expr, DecimalSeparatorOfTheCompilation) {
  auto c = compile("1.5 + 1", false, u',');
  ASSERT_TRUE(c->value);
  EXPECT_EQ(c->text(), "2,5");
}

TEST(Expr, MessagesCarryTheLineAndQuietSilencesThem) {
  Recorder sink;
  EXPECT_FALSE(EvaluateExpression(u"1 +", 12, false, sink));
  EXPECT_EQ(sink.shown, Messages{"Line: 12 Unexpected end of factor"});

  auto quiet = compile("1 + 1)", true);
  EXPECT_FALSE(quiet->value);
  auto refused = compile("\"a\" * 2", true);
  ASSERT_TRUE(refused->value);
  EXPECT_EQ(readFault(refused->value), "Operator opMult incompatible with String");
  auto divide = compile("1 / 0", true);
  EXPECT_EQ(divide->text(), "0");
  EXPECT_TRUE(quiet->sink.shown.empty() && refused->sink.shown.empty() && divide->sink.shown.empty());
}

// Texts that leave the caller without a value; each failure shows exactly one message.
TEST(Expr, FailuresWithoutValue) {
  struct Row {
    const char* expr;
    Messages messages;
  } rows[] = {
      {"1 + 1)", {") not appropriate"}},
      {"1 AN 2", {"A not appropriate"}},  // operator words only in full
      {"1 ANDY 2", {"A not appropriate"}},
      {"", {"Unexpected end of factor"}},
      {"1 +", {"Unexpected end of factor"}},
      {"UPPER(", {"Unexpected end of factor"}},
      {"1 + #", {"Syntax error"}},
      {"* 2", {"opMult not allowed here"}},
      {"1 + AND", {"opAnd not allowed here"}},
      {"FOO(1)", {"Unknown Identifier FOO"}},
      {"abc", {"Unknown Identifier ABC"}},
      {"()", {"invalid sub-expression"}},
      {"((1 +) * 2)", {"Unexpected end of factor"}},
      {"$", {"Invalid char in hex number"}},
      {"$100000000", {"Invalid char in hex number"}},
      {"1.2.3", {"Bad numeric format"}},
      {"1e", {"Bad numeric format"}},
      {"1e+5", {"Bad numeric format"}},
      {"1e5e3", {"Bad numeric format"}},
      {"1234567890123456789012345678.9", {"Bad numeric format"}},
      {"99999999999999999999", {"Error Parsing Expression"}},
      {"-9223372036854775808", {"Error Parsing Expression"}},  // the literal is read before the sign
      {"1E999", {"Error Parsing Expression"}},
      {"UPPER(\"a\" \"b\")", {"Incorrectly formed parameters", "\" not appropriate"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expr);
    auto c = compile(row.expr);
    EXPECT_FALSE(c->value);
    EXPECT_EQ(c->messages(), row.messages);
  }
}

// Messages after which the value stands.
TEST(Expr, LenientMessagesKeepTheValue) {
  struct Row {
    const char* expr;
    const char* message;
    const char* text;
  } rows[] = {
      {"(1 + 2", " ) expected", "3"},
      {"((1)", " ) expected", "1"},
      {"\"abc", "Unterminated string", "abc"},
      {"UPPER(\"a\"", "Incorrectly formed parameters", "A"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expr);
    auto c = compile(row.expr);
    ASSERT_TRUE(c->value);
    EXPECT_EQ(c->messages(), Messages{row.message});
    EXPECT_EQ(c->text(), row.text);
  }
}

// A node refused when it was built is shown once, and reading it is a fault rather than a made-up
// value.
TEST(Expr, RefusedNodesFaultWhenRead) {
  struct Row {
    const char* expr;
    const char* message;
  } rows[] = {
      {"\"a\" * 2", "Operator opMult incompatible with String"},
      {"\"a\" - \"b\"", "Operator opMinus incompatible with String"},
      {"-\"a\"", "Operator opMinus incompatible with String"},
      {"NOT 1.5", "Operator opNot incompatible with Float"},
      {"-TRUE", "Operator opMinus incompatible with Boolean"},
      {"TRUE < FALSE", "Operator opLT incompatible with Boolean"},
      {"1.5 DIV 2", "Operator opDiv incompatible with Float"},
      {"2 SHL 1.5", "Operator opShl incompatible with Float"},
      {"(\"a\" * 2) + 1", "Operator opMult incompatible with String"},
      {"OBJECT(1)", "Type Integer is incompatible with type Object"},
      {"ENUMERATED(1)", "Cannot cast to enumerated"},
      {"STRING(1, 2)", "Invalid parameters to typecast"},
      {"STRING", "Invalid parameters to typecast"},
      {"COPY(\"abc\", 1.5, 1)", "Invalid parameters to COPY"},
      {"COPY(\"abc\", TRUE, 1)", "Invalid parameters to COPY"},  // index and count exactly Integer
      {"ROUND(\"a\")", "Invalid parameters to ROUND"},
      {"UPPER", "Invalid parameters to UPPER"},
      {"POWER(2)", "Invalid parameters to POWER"},
      {"IF(TRUE, 1)", "IF must have 3 parameters"},
      {"IF(1, 2, 3)", "First parameter to If must be Boolean"},
      {"IF(TRUE, 1, \"a\")", "IF options must be the same type"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expr);
    auto c = compile(row.expr);
    ASSERT_TRUE(c->value);
    ASSERT_EQ(c->messages().size(), 1u);
    EXPECT_EQ(c->messages()[0], row.message);
    EXPECT_EQ(readFault(c->value), row.message);
  }
  // The refused cast keeps its type, so the rest of the expression is still checked and typed.
  auto c = compile("OBJECT(1) = 1");
  ASSERT_TRUE(c->value);
  EXPECT_EQ(c->messages(), (Messages{"Type Integer is incompatible with type Object",
                                     "Type Object is incompatible with type Integer"}));
  EXPECT_EQ(c->value->ExprType(), ttBoolean);
}

TEST(Expr, FaultsWhileReading) {
  struct Row {
    const char* expr;
    const char* fault;
  } rows[] = {
      {"1 DIV 0", "Division by zero"},
      {"1 MOD 0", "Division by zero"},
      {"(-9223372036854775807 - 1) DIV -1", "Integer overflow"},
      {"(-9223372036854775807 - 1) MOD -1", "Integer overflow"},
      {"LN(0)", "Invalid floating point operation"},
      {"LN(-1)", "Invalid floating point operation"},
      {"SQRT(-1)", "Invalid floating point operation"},
      {"(-8) ^ 0.5", "Invalid floating point operation"},
      {"POWER(-8, 1/3)", "Invalid floating point operation"},
      {"TRUNC(1E19)", "Invalid floating point operation"},
      {"ROUND(-1E19)", "Invalid floating point operation"},
      {"INTEGER(1E300 * 1E300)", "Invalid floating point operation"},
      {"TRUNC(1E308 * 10)", "Invalid floating point operation"},
      {"FLOAT(\"abc\")", "Cannot convert abc to float"},
      {"FLOAT(\" 1\")", "Cannot convert  1 to float"},
      {"INTEGER(\"1.5\")", "Cannot convert 1.5 to integer"},
      {"BOOLEAN(\"yes\")", "Cannot convert yes to Boolean"},
      {"TRUE XOR (1 DIV 0 = 1)", "Division by zero"},  // XOR reads both sides
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expr);
    auto c = compile(row.expr);
    ASSERT_TRUE(c->value);
    EXPECT_EQ(readFault(c->value), row.fault);
    EXPECT_EQ(c->messages(), Messages{});
  }
  // The smallest integer itself is fine: only the quotient -(minimum) overflows.
  expectValues({{"(-9223372036854775807 - 1) DIV 1", "-9223372036854775808"},
                {"(-9223372036854775807 - 1) MOD 2", "0"},
                {"TRUNC(-9223372036854775808.0)", "-9223372036854775808"}});
}

TEST(Expr, OnlyTheNeededOperandsAreRead) {
  expectValues({
      {"IF(TRUE, 1, 1 DIV 0)", "1"},
      {"IF(FALSE, 1 DIV 0, 2)", "2"},
      {"FALSE AND (1 DIV 0 = 1)", "FALSE"},
      {"TRUE OR (1 DIV 0 = 1)", "TRUE"},
  });
}

TEST(Expr, ReadMessagesAreShownAtEachRead) {
  auto c = compile("2.5 / 0");
  ASSERT_TRUE(c->value);
  EXPECT_EQ(c->messages(), Messages{});  // nothing at compile time
  EXPECT_EQ(c->text(), "0");
  EXPECT_EQ(c->text(), "0");
  EXPECT_EQ(c->messages(), (Messages{"Cannot divide by zero", "Cannot divide by zero"}));

  auto notBoolean = compile("1 + 2");
  EXPECT_FALSE(notBoolean->value->AsBoolean());
  EXPECT_EQ(notBoolean->messages(), Messages{"Cannot read Integer as boolean"});
  auto condition = compile("UPPER(\"x\") = \"X\"");
  EXPECT_TRUE(condition->value->AsBoolean());
}

TEST(Expr, RoundFollowsTheRoundingModeAtEachRead) {
  struct Restore {
    ~Restore() { setFloatRoundMode(0); }
  } restore;
  auto c = compile("ROUND(2.5)");
  ASSERT_TRUE(c->value);
  EXPECT_EQ(c->text(), "2");
  setFloatRoundMode(2);
  EXPECT_EQ(c->text(), "3");
  setFloatRoundMode(3);
  EXPECT_EQ(compile("ROUND(2.7)")->text(), "2");
  setFloatRoundMode(1);
  EXPECT_EQ(compile("ROUND(-2.5)")->text(), "-3");
}

TEST(Expr, DeepExpressionsAreRefusedNotFatal) {
  const std::string deepParens = std::string(100000, '(') + "1" + std::string(100000, ')');
  const std::string deepUnary = std::string(100000, '-') + "1";
  std::string longChain = "1";
  for (int i = 0; i < 50000; ++i) longChain += "+1";
  for (const std::string& text : {deepParens, deepUnary, longChain}) {
    auto c = compile(text);
    EXPECT_FALSE(c->value);
    EXPECT_EQ(c->messages(), Messages{"Error Parsing Expression"});
  }
  // Ordinary depths are untouched.
  std::string chain = "1";
  for (int i = 0; i < 500; ++i) chain += "+1";
  EXPECT_EQ(compile(chain)->text(), "501");
  EXPECT_EQ(compile(std::string(100, '(') + "2" + std::string(100, ')'))->text(), "2");
}

TEST(Expr, CanReadAsFollowsTypeOrder) {
  auto boolean = compile("TRUE");
  for (TExprType t : {ttString, ttFloat, ttInteger, ttEnumerated, ttBoolean})
    EXPECT_TRUE(boolean->value->CanReadAs(t));
  EXPECT_FALSE(boolean->value->CanReadAs(ttObject));
  auto number = compile("1.5");
  EXPECT_TRUE(number->value->CanReadAs(ttString));
  EXPECT_FALSE(number->value->CanReadAs(ttInteger));
  auto object = compile("OBJECT(1)");
  EXPECT_TRUE(object->value->CanReadAs(ttObject));
  EXPECT_FALSE(object->value->CanReadAs(ttString));
}

}  // namespace
}  // namespace cx::vars
