// The splitting of command lines held against the system's own.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include "command_line_cases.h"
#include "core/command_line.h"

namespace cx::test {
namespace {

std::vector<ustr> systemSplit(const ustr& line) {
  int n = 0;
  wchar_t** argv = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.c_str()), &n);
  std::vector<ustr> out;
  for (int i = 0; i < n; ++i) out.push_back(reinterpret_cast<const char16_t*>(argv[i]));
  LocalFree(argv);
  return out;
}

TEST(CommandLine, AgreesWithTheSystem) {
  for (const auto& c : commandLineCases()) {
    const ustr line = fromUtf8(c.line);
    if (line.empty()) continue;  // the system gives the program's own name for an empty line
    EXPECT_EQ(splitCommandLine(line), systemSplit(line)) << c.line;
  }
}

}  // namespace
}  // namespace cx::test
