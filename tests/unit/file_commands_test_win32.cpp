// Windows-only cases: files held open by another program, and folder links made by the system.
#include <windows.h>

#include "file_test_support.h"

using namespace cx;
using namespace cx::test;

// Every command reports the sharing violation in its own way and nothing is changed.
TEST_F(FileTest, LockedFileIsReportedAndLeftAlone) {
  write("locked.txt", "one\r\ntwo\r\n");
  HANDLE lock = CreateFileW((root / "locked.txt").wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  run("RLN>locked.txt,1,line\nWRI>locked.txt,w,x\nLet>WLN_ENCODING=UNICODE\nWRI>locked.txt,u,x\n"
      "FSZ>locked.txt,size\nDEL>locked.txt\nRFL>locked.txt,all");
  CloseHandle(lock);
  EXPECT_EQ(var(u"line"), u"##ERR## - Code : 32");
  EXPECT_EQ(var(u"w"), u"32");
  EXPECT_EQ(var(u"u"), u"-1");
  EXPECT_EQ(var(u"size"), u"10");
  EXPECT_NE(var(u"CF_RESULT_CODE"), u"0");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(u"Error reading file: "), ustr::npos);
  EXPECT_EQ(read("locked.txt"), "one\r\ntwo\r\n");
}

TEST_F(FileTest, DeleteNeverFollowsASystemFolderLink) {
  write("outside/precious.txt", "keep");
  fs::create_directory(root / "inside");
  const std::wstring link = (root / "inside" / "link").wstring(), target = (root / "outside").wstring();
  if (!CreateSymbolicLinkW(link.c_str(), target.c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
    GTEST_SKIP() << "folder links cannot be made here (error " << GetLastError() << ")";
  write("inside/plain.txt", "");
  run("COU>$R\\*.*,n,1\nDEL>inside\\*");
  EXPECT_EQ(var(u"CF_RESULT_CODE"), u"0");
  EXPECT_EQ(read("outside/precious.txt"), "keep");
  EXPECT_TRUE(fs::is_empty(root / "inside"));
  EXPECT_EQ(var(u"n"), u"2");  // precious.txt once, not again through the link
}
