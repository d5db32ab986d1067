// Our INI reader held against the system's private-profile reader on the same files.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "byte_literal.h"
#include "system/ini_file.h"

using namespace cx;
using cx::system::IniFile;
using cx::test::B;

namespace {

struct Case {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
};

const Case kCases[] = {
    {"plain", "[a]\r\nk=v\r\n", "a", "k"},
    {"names ignore case", "[Sec]\r\nKey=v", "sEC", "kEY"},
    {"blanks", "  [ a ]  \r\n\t k \t=  v w  \r\n", " a ", " k"},
    {"double quotes", "[a]\r\nk=\"  x  \"\r\n", "a", "k"},
    {"single quotes", "[a]\r\nk='y'\r\n", "a", "k"},
    {"unmatched quotes", "[a]\r\nk=\"x'\r\n", "a", "k"},
    {"lone quote", "[a]\r\nk=\"\r\n", "a", "k"},
    {"equals in value", "[a]\r\nk=x=y\r\n", "a", "k"},
    {"first of two keys", "[a]\r\nk=1\r\nk=2\r\n", "a", "k"},
    {"first of two sections", "[a]\r\nk=1\r\n[a]\r\nk=2\r\n", "a", "k"},
    {"comment line", "[a]\r\n;k=1\r\n", "a", ";k"},
    {"comment line is not its key", "[a]\r\n;k=1\r\n", "a", "k"},
    {"other section", "[a]\r\nk=1\r\n[b]\r\nj=2\r\n", "b", "k"},
    {"LF", "[a]\nx=0\nk=v\n", "a", "k"},
    {"text after header", "[a] ; note\r\nk=v\r\n", "a", "k"},
    {"bracket without its pair", "[a]\r\n[k=v\r\n", "a", "[k"},
    {"UTF-8", "\xEF\xBB\xBF[a]\r\nk=\xC3\xBC\r\n", "a", "k"},
    {"ANSI", "[a]\r\nk=\xE9\r\n", "a", "k"},
    {"UTF-16 LE", B("\xFF\xFE[\0a\0]\0\r\0\n\0k\0=\0\xAC\x20"), "a", "k"},
};

TEST(IniFileSystem, ReadsWhatTheSystemReads) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("cxini-" + std::to_string(GetCurrentProcessId()) + ".ini");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    { std::ofstream(path, std::ios::binary) << c.file; }
    const ustr section = U(c.section), key = U(c.key);
    wchar_t buf[256];
    const DWORD n = GetPrivateProfileStringW(reinterpret_cast<const wchar_t*>(section.c_str()),
                                             reinterpret_cast<const wchar_t*>(key.c_str()), L"<missing>", buf, 256,
                                             path.wstring().c_str());
    const ustr system(reinterpret_cast<const char16_t*>(buf), n);
    auto ini = IniFile::parse(c.file);
    ASSERT_TRUE(ini.has_value());
    EXPECT_EQ(toUtf8(ini->read(section, key).value_or(u"<missing>")), toUtf8(system));
  }
  std::filesystem::remove(path);
}

}  // namespace
