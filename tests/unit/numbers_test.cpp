#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace cx {
namespace {

// Restores the default rounding mode even when an assertion fails mid-test.
struct RoundModeGuard {
  ~RoundModeGuard() { setFloatRoundMode(0); }
};

TEST(FormatFloat, GeneralFormatWithFifteenDigits) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    double value;
    const char* text;
  } rows[] = {
      {0.1 * 3, "0.3"},                    // 0.30000000000000004
      {std::exp(3 * std::log(2.0)), "8"},  // 7.999999999999998
      {3.5, "3.5"},
      {-2.5, "-2.5"},
      {100, "100"},
      {-0.0, "0"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123.456, "123.456"},
      {0.0001, "0.0001"},
      {0.000123456, "0.000123456"},
      {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"},
      {-1.5e-7, "-1.5E-7"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {999999999999999.5, "1E15"},  // rounding to 15 digits carries into the exponent
      {1e20, "1E20"},
      {1234567890123456789.0, "1.23456789012346E18"},
      {1e-300, "1E-300"},
      {5e-324, "4.94065645841247E-324"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {inf, "INF"},
      {-inf, "-INF"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(toUtf8(formatFloat(row.value)), row.text);
  }
}

TEST(FormatFloat, UsesTheGivenSeparatorAndIgnoresRoundingMode) {
  EXPECT_EQ(toUtf8(formatFloat(2.5, u',')), "2,5");
  EXPECT_EQ(toUtf8(formatFloat(1.5e-7, u',')), "1,5E-7");
  RoundModeGuard guard;
  setFloatRoundMode(2);
  EXPECT_EQ(toUtf8(formatFloat(2.0 / 3)), "0.666666666666667");
  setFloatRoundMode(1);
  EXPECT_EQ(toUtf8(formatFloat(0.1 * 3)), "0.3");
}

TEST(ParseDecimal, AcceptsTheStandardForm) {
  struct Row {
    const char* text;
    double value;
  } rows[] = {
      {"1", 1},
      {"-1.5", -1.5},
      {"+2", 2},
      {".5", 0.5},
      {"5.", 5},
      {"1e3", 1000},
      {"1E-3", 0.001},
      {"1.5e+2", 150},
      {"0.1", 0.1},
      {"007", 7},
      {"1e-400", 0},
      {"0e999999999999", 0},
      {"0.0000000000000000000000000000000000000000001e-300", 0},  // underflow gives zero
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    double v = -99;
    ASSERT_TRUE(parseDecimalStrict(U(row.text), v));
    EXPECT_EQ(v, row.value);
  }
  double v = 0;
  ASSERT_TRUE(parseDecimalStrict(u"-1e-400", v));
  EXPECT_TRUE(v == 0 && std::signbit(v));
}

TEST(ParseDecimal, RefusesAnythingElse) {
  const char* rows[] = {"",
                        ".",
                        "-",
                        "+.",
                        "1e",
                        "1e+",
                        " 1",
                        "1 ",
                        "1,5",
                        "inf",
                        "nan",
                        "0x10",
                        "1.2.3",
                        "1e5.5",
                        "--1",
                        "1e400",
                        "1e99999999999999999",
                        "\xEF\xBC\x91" /* fullwidth 1 */};
  for (const char* text : rows) {
    SCOPED_TRACE(text);
    double v = -99;
    EXPECT_FALSE(parseDecimalStrict(U(text), v));
    EXPECT_EQ(v, -99);  // untouched on failure
  }
}

TEST(ParseDecimal, OtherSeparatorAndRoundingModeIndependence) {
  double v = 0;
  ASSERT_TRUE(parseDecimal(u"1,5", u',', v));
  EXPECT_EQ(v, 1.5);
  EXPECT_FALSE(parseDecimal(u"1.5", u',', v));

  // 0.3 lies above its nearest double; a conversion rounding upward would give the next one.
  RoundModeGuard guard;
  setFloatRoundMode(2);
  ASSERT_TRUE(parseDecimalStrict(u"0.3", v));
  EXPECT_EQ(v, 0.3);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);  // and the script's mode is left as it was
}

TEST(ParseInt64, DecimalAndHexadecimal) {
  struct Row {
    const char* text;
    bool ok;
    int64_t value;
  } rows[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"+123", true, 123},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"99999999999999999999", false, 0},
      {"$FF", true, 255},
      {"$ff", true, 255},
      {"-$10", true, -16},
      {"$7FFFFFFFFFFFFFFF", true, INT64_MAX},
      {"$FFFFFFFFFFFFFFFF", true, -1},
      {"$0000000000000000001", true, 1},
      {"$10000000000000000", false, 0},
      {"$", false, 0},
      {"$G", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"1.0", false, 0},
      {" 1", false, 0},
      {"12a", false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    int64_t v = 42;
    EXPECT_EQ(parseInt64(U(row.text), v), row.ok);
    if (row.ok) {
      EXPECT_EQ(v, row.value);
    }
  }
}

TEST(IsPlainNumber, SignOrDigitFirstAndNoExponent) {
  struct Row {
    const char* text;
    bool plain;
  } rows[] = {{"5", true},  {"-5", true},   {"+5.25", true}, {"5.", true},  {"0.5", true},
              {"", false},  {".", false},   {".5", false},   {"-", false},  {"1e5", false},
              {"E", false}, {"abc", false}, {"1,5", false},  {" 5", false}, {"5 ", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    double v = 0;
    EXPECT_EQ(isPlainNumber(U(row.text), v), row.plain);
  }
  double v = 0;
  ASSERT_TRUE(isPlainNumber(u"-2.5", v));
  EXPECT_EQ(v, -2.5);
}

TEST(SetFloatRoundMode, LowTwoBitsSelectTheMode) {
  RoundModeGuard guard;
  struct Row {
    int mode;
    double half, negHalf;
  } rows[] = {{0, 2, -2}, {1, 2, -3}, {2, 3, -2}, {3, 2, -2}, {6, 3, -2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    setFloatRoundMode(row.mode);
    volatile double x = 2.5;  // keep the rounding at run time
    EXPECT_EQ(std::nearbyint(x), row.half);
    EXPECT_EQ(std::nearbyint(-x), row.negHalf);
  }
}

}  // namespace
}  // namespace cx
