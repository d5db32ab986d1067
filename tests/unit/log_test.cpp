#include <gtest/gtest.h>

#include <algorithm>

#include "script_harness.h"

using namespace cx;
using namespace cx::test;

namespace {

// The log lines with their time stamps checked and removed.
std::vector<std::string> logLines(ScriptHarness& h, const char16_t* file) {
  std::string text = h.fp.files.files[file];
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every record ends in CR LF";
    if (end == std::string::npos) break;
    std::string line = text.substr(start, end - start);
    start = end + 2;
    // "dd/MM/yyyy hh:nn:ss:zzz - " in the user's short date format (the fake locale's). A value with
    // line breaks in the variable dump continues on lines of its own.
    if (line.size() < 26 || line[2] != '/' || line[10] != ' ' || line[19] != ':' || line.substr(23, 3) != " - ") {
      out.push_back(line);
      continue;
    }
    out.push_back(line.substr(26));
  }
  return out;
}

}  // namespace

TEST(Log, LevelThreeWritesStartEndPairsErrorsAndTheDump) {
  ScriptHarness h;
  h.fp.files.files[u"C:\\WORK\\LIB.SCP"] = "Let>z=1\r\nLet>broken\r\n";
  h.rt.arguments = {u"C:\\tools\\corvex.exe"};
  h.run("Let>IGNOREERRORS=1\nInclude>lib.scp\n// a comment\nLet>_DUMP_VARS=1\nLet>y=2", u"LOGFILE=C:\\work\\run.log");
  auto lines = logLines(h, u"C:\\WORK\\RUN.LOG");
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "Started Macro");
  EXPECT_EQ(lines[1], "START: 1: Let>IGNOREERRORS=1");
  EXPECT_EQ(lines[2], "  END: 1: Let>IGNOREERRORS=1");
  EXPECT_EQ(lines[3], "START: 2: Include>lib.scp");
  // The include error names the included file and its own line number.
  auto has = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); };
  EXPECT_TRUE(has("Error In Line: 3 [lib.scp:2] - Error with Let>broken, = missing."));
  EXPECT_TRUE(has("START: 4: // a comment"));
  EXPECT_TRUE(has("*** START VARIABLES ***"));
  EXPECT_TRUE(has("Y=2"));
  EXPECT_TRUE(has("*** END VARIABLES ***"));
  EXPECT_EQ(lines.back(), "Finished Macro");
}

TEST(Log, ErrorsAreLoggedAtAnyLevelAndAMissingFolderLosesLinesQuietly) {
  // Line logging off: the error line is still written.
  ScriptHarness h;
  h.run("Let>IGNOREERRORS=1\nLet>_WRITE_LOG_FILE=0\nLet>broken\nLet>y=1", u"LOGFILE=C:\\work\\run.log");
  EXPECT_TRUE(h.messages().empty());
  const auto lines = logLines(h, u"C:\\WORK\\RUN.LOG");
  auto has = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); };
  EXPECT_TRUE(has("Error In Line: 3 - Error with Let>broken, = missing."));
  EXPECT_FALSE(has("START: 4: Let>y=1"));

  ScriptHarness h2;
  h2.run("Let>IGNOREERRORS=1\nLet>broken", u"LOGFILE=C:\\missing\\run.log");
  EXPECT_TRUE(h2.messages().empty());
  EXPECT_EQ(h2.fp.files.files.count(u"C:\\MISSING\\RUN.LOG"), 0u);
}
