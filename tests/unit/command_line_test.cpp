/*
 * Splits each shared command line and compares the result with its expected arguments, converted
 * from UTF-8, printing the failing line.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

#include "command_line_cases.h"

namespace cx::test {
namespace {

TEST(CommandLine, SplitsAsTheSystemDoes) {
  for (const auto& c : commandLineCases()) {
    std::vector<ustr> expected;
    for (const char* a : c.args) expected.push_back(fromUtf8(a));
    EXPECT_EQ(splitCommandLine(fromUtf8(c.line)), expected) << c.line;
  }
}

}  // namespace
}  // namespace cx::test
