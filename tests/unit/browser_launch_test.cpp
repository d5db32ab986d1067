// The command line a browser is started with survives the Windows splitting rules whole: program and
// profile paths with blanks, quotes and trailing backslashes come back as one argument each.
#include <gtest/gtest.h>

#include "browser/launcher.h"
#include "core/command_line.h"

using namespace cx;

TEST(BrowserLaunch, CommandLineKeepsEveryArgumentWhole) {
  struct Row {
    const char16_t* exe;
    const char* profile;
  } rows[] = {
      {u"/usr/bin/chromium", "/tmp/corvex-browser-1"},
      {u"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe", "C:\\Users\\A B\\Temp\\p 1"},
      {u"C:\\a b\\chrome.exe", "C:\\trailing slash\\"},
      {u"chrome", "C:\\q\"uote\\x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(toUtf8(row.exe));
    const ustr line = browser::browserCommandLine(row.exe, row.profile, true, {"--no-sandbox"});
    const std::vector<ustr> args = splitCommandLine(line);
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(args.front(), ustr(row.exe));
    EXPECT_NE(std::find(args.begin(), args.end(), u"--user-data-dir=" + fromUtf8(row.profile)), args.end());
    EXPECT_NE(std::find(args.begin(), args.end(), u"--remote-debugging-port=0"), args.end());
    EXPECT_NE(std::find(args.begin(), args.end(), u"--headless=new"), args.end());
    EXPECT_EQ(args.back(), u"about:blank");
  }
  const std::vector<ustr> visible = splitCommandLine(browser::browserCommandLine(u"b", "p", false, {}));
  EXPECT_EQ(std::find(visible.begin(), visible.end(), u"--headless=new"), visible.end());
}
