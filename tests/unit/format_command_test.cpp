// Format through script text: conversions by the value's type, locale-free numbers, and formats that
// would have read or written memory in a C printf reported as script errors.
#include <gtest/gtest.h>

#include <span>

#include "script_harness.h"

namespace cx::vars {
std::span<const interp::HandlerEntry> formatHandlers();
}

namespace cx::test {
namespace {

struct FormatHarness : ScriptHarness {
  FormatHarness() { registry.add(vars::formatHandlers()); }
};

struct Row {
  const char* format;  // written between quotes in the Format line
  const char* value;
  const char* output;  // nullptr: the format is refused
};

void runRows(std::span<const Row> rows, const char* setup = "") {
  for (const Row& r : rows) {
    const std::string script =
        std::string(setup) + "Let>r=old\nFormat>\"" + r.format + "\",\"" + r.value + "\",r\nSOWrite>[%r%]";
    SCOPED_TRACE(script);
    FormatHarness h;
    const auto out = toUtf8(h.run(script));
    const auto messages = h.messages();
    if (r.output != nullptr) {
      EXPECT_EQ(out, "[" + std::string(r.output) + "]");
      EXPECT_TRUE(messages.empty()) << toUtf8(messages.front());
    } else {
      EXPECT_EQ(out, "[]");  // the result is emptied, not left with an old or partial text
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(u"Bad format or type conversion"), ustr::npos) << toUtf8(messages[0]);
    }
  }
}

TEST(FormatCommand, TextAndIntegers) {
  const Row rows[] = {
      {"%s!", "abc", "abc!"},
      {"%5s|", "abc", "  abc|"},
      {"%-5s|", "abc", "abc  |"},
      {"%.2s", "abc", "ab"},
      {"%0:s-%0:s", "ab", "ab-ab"},
      {"%-4s|", "\u00e9\U0001F600", "\u00e9\U0001F600 |"},  // widths count UTF-16 code units
      {"no conversion", "x", "no conversion"},
      {"100%%", "x", "100%"},
      {"%d", "42", "42"},
      {"%5d|", "42", "   42|"},
      {"%05d", "42", "   42"},  // a leading zero is part of the width, not a fill flag
      {"%.4d", "-7", "-0007"},
      {"%x", "255", "FF"},
      {"%.4X", "$1F", "001F"},
      {"%u", "-1", "4294967295"},
      {"%d", "abc", "0"},  // integers are read leniently, as everywhere in scripts
  };
  runRows(rows);
}

TEST(FormatCommand, FloatsAreLocaleFreeAndRoundHalfAway) {
  const Row rows[] = {
      {"%f", "3.14159", "3.14"},
      {"%f", "3", "3.00"},
      {"%.3f", "-2.5", "-2.500"},
      {"%.0f", "2.5", "3"},
      {"%.1f", "0.25", "0.3"},
      {"%.2f", "1.005", "1.00"},  // 1.005 is stored as 1.00499999999999989...
      {"%.2f", "-0.001", "0.00"},
      {"%8.2f|", "1.5", "    1.50|"},
      {"%e", "12345.678", "1.23456780000000E+004"},
      {"%.3e", "-0.00012345", "-1.23E-004"},
      {"%g", "0.1", "0.1"},
      {"%g", "1e20", "1E20"},
      {"%g", "0.00001", "1E-5"},
      {"%.3g", "1234.5", "1.23E3"},
      {"%n", "1234567.891", "1,234,567.89"},
      {"%n", "1", "1.00"},
      {"%.0n", "999.5", "1,000"},
      {"%m", "-1234.5", "-1,234.50"},
      {"%f", "abc", nullptr},
      {"%f", "1,5", nullptr},
  };
  runRows(rows);
}

TEST(FormatCommand, UsesTheScriptsSeparators) {
  const Row rows[] = {
      {"%n", "1234567,5", "1.234.567,50"},
      {"%g", "0,25", "0,25"},
      {"%.2e", "1500", "1,5E+003"},
  };
  runRows(rows, "Let>DECIMAL_SEPARATOR=,\nLet>THOUSAND_SEPARATOR=.\n");
}

// Each of these makes a C printf read or write memory it does not own, or is simply malformed; here
// each is a script error and the result is empty.
TEST(FormatCommand, BadFormatsAreScriptErrors) {
  const Row rows[] = {
      {"%n%n", "1", nullptr},  // not C's memory write: a number format, and here asked for twice
      {"%5s|%-5s|", "", nullptr}, {"%s %s %s", "a", nullptr},    {"%d %s", "1", nullptr},        {"%p", "1", nullptr},
      {"%*d", "5", nullptr},      {"%1:s", "a", nullptr},        {"%q", "a", nullptr},           {"abc%", "a", nullptr},
      {"%5.", "a", nullptr},      {"%999999999d", "1", nullptr}, {"%.999999999f", "1", nullptr},
  };
  runRows(rows);
}

TEST(FormatCommand, QuotedItemsAndMissingItems) {
  FormatHarness h;
  h.run("Format>\"%s, then\",\"a,b\",r\nSOWrite>%r%");
  EXPECT_EQ(h.fp.console.out, u"a,b, then");
  EXPECT_TRUE(h.messages().empty());

  FormatHarness missing;
  missing.run("Format>\"a,b\",c");
  ASSERT_EQ(missing.messages().size(), 1u);
  EXPECT_NE(missing.messages()[0].find(u"Missing parameters"), ustr::npos);
}

}  // namespace
}  // namespace cx::test
