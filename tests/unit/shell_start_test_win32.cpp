// The shell start refuses names the file system could not hold before the shell sees them: some of
// its versions crash on them.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/processes.h"

namespace cx::test {
namespace {

TEST(ShellStart, ALongNameIsRefusedWithoutCallingTheShell) {
  platform::ShellStart req;
  req.file = u"C:\\" + ustr(2240, u'n') + u".txt";
  const platform::StartOutcome r = platform::systemProcesses().shellStart(req, {});
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.error, DWORD(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_FALSE(r.message.empty());
}

}  // namespace
}  // namespace cx::test
