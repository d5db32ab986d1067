// INI files held open by another program, and files the system marks hidden.
#include <windows.h>

#include "file_test_support.h"

using namespace cx;
using namespace cx::test;

namespace {

using IniCommandsSystem = FileTest;

TEST_F(IniCommandsSystem, LockedFileIsReportedAndLeftAlone) {
  write("locked.ini", "[a]\r\nk=1\r\n");
  const std::wstring path = (root / "locked.ini").wstring();
  // Others may read but not write: the read works, the write is refused.
  HANDLE h1 = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h1, INVALID_HANDLE_VALUE);
  run("REA>locked.ini,a,k,r1\nEDI>locked.ini,a,k,2");
  CloseHandle(h1);
  EXPECT_EQ(var(u"r1"), u"1");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(u"Ini file in EditIniFile cannot be written: "), ustr::npos);

  // Nobody else may open it: both are refused.
  HANDLE h2 = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h2, INVALID_HANDLE_VALUE);
  run("Let>r2=keep\nREA>locked.ini,a,k,r2\nEDI>locked.ini,a,k,3");
  CloseHandle(h2);
  EXPECT_EQ(var(u"r2"), u"keep");
  ASSERT_EQ(messages().size(), 3u);
  EXPECT_NE(messages()[1].find(u"Ini file in ReadIniFile cannot be read: "), ustr::npos);
  EXPECT_NE(messages()[2].find(u"Ini file in EditIniFile cannot be read: "), ustr::npos);
  EXPECT_EQ(read("locked.ini"), "[a]\r\nk=1\r\n");
}

TEST_F(IniCommandsSystem, HiddenFileIsRewrittenInPlace) {
  write("desktop.ini", "[a]\r\nk=1\r\n");
  const std::wstring path = (root / "desktop.ini").wstring();
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  run("EDI>desktop.ini,a,k,2");
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(read("desktop.ini"), "[a]\r\nk=2\r\n");
  const DWORD attributes = GetFileAttributesW(path.c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
