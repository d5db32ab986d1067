// The INI reader and writer on file texts: tables of cases, each row named.
#include "byte_literal.h"
#include "system/ini_file.h"

#include <gtest/gtest.h>

using namespace cx;
using cx::system::IniFile;
using cx::test::B;

namespace {

struct ReadCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  const char* expected;  // nullptr: the key is missing
};

const ReadCase kReads[] = {
    {"plain", "[a]\r\nk=v\r\n", "a", "k", "v"},
    {"names ignore case", "[Sec]\r\nKey=v", "sEC", "kEY", "v"},
    {"letters beyond ASCII ignore case", "[\xE4]\r\n\xF6=1\r\n", "\xC3\x84", "\xC3\x96", "1"},
    {"blanks around names and values", "  [ a ]  \r\n\t k \t=  v w  \r\n", " a ", " k", "v w"},
    {"double quotes removed", "[a]\r\nk=\"  x  \"\r\n", "a", "k", "  x  "},
    {"single quotes removed", "[a]\r\nk='y'\r\n", "a", "k", "y"},
    {"only the outer pair", "[a]\r\nk=\"\"x\"\"\r\n", "a", "k", "\"x\""},
    {"unmatched quotes kept", "[a]\r\nk=\"x'\r\n", "a", "k", "\"x'"},
    {"a lone quote kept", "[a]\r\nk=\"\r\n", "a", "k", "\""},
    {"equals sign in the value", "[a]\r\nk=x=y\r\n", "a", "k", "x=y"},
    {"empty value", "[a]\r\nk=\r\n", "a", "k", ""},
    {"first of two sections", "[a]\r\nk=1\r\n[a]\r\nk=2\r\n", "a", "k", "1"},
    {"first of two keys", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "1"},
    {"other section", "[a]\r\nk=1\r\n[b]\r\nj=2\r\n", "b", "k", nullptr},
    {"a comment line is a key of its own", "[a]\r\n;k=1\r\n", "a", "k", nullptr},
    {"line without equals sign", "[a]\r\nk\r\n", "a", "k", nullptr},
    {"missing section", "[a]\r\nk=1\r\n", "b", "k", nullptr},
    {"keys before any section", "k=1\r\n[a]\r\n", "a", "k", nullptr},
    {"LF line ends", "[a]\nx=0\nk=v\n", "a", "k", "v"},
    {"CR line ends", "[a]\rx=0\rk=v\r", "a", "k", "v"},
    {"text after the header", "[a] ; note\r\nk=v\r\n", "a", "k", "v"},
    {"a bracket without its pair starts a key", "[a]\r\n[k=v\r\n", "a", "[k", "v"},
    {"UTF-8 with its mark", "\xEF\xBB\xBF[a]\r\nk=\xC3\xBC\xE2\x82\xAC\r\n", "a", "k", "\xC3\xBC\xE2\x82\xAC"},
    {"ANSI", "[a]\r\nk=\xE9\x80\r\n", "a", "k", "\xC3\xA9\xE2\x82\xAC"},
    {"UTF-16 LE with its mark", B("\xFF\xFE[\0a\0]\0\r\0\n\0k\0=\0\xAC\x20"), "a", "k", "\xE2\x82\xAC"},
    {"UTF-16 BE with its mark", B("\xFE\xFF\0[\0a\0]\0\r\0\n\0k\0=\0v"), "a", "k", "v"},
    {"UTF-16 LE without a mark", B("[\0a\0]\0\n\0k\0=\0v\0"), "a", "k", "v"},
};

TEST(IniFile, ReadsAsTheSystemDoes) {
  for (const ReadCase& c : kReads) {
    SCOPED_TRACE(c.name);
    auto ini = IniFile::parse(c.file);
    ASSERT_TRUE(ini.has_value());
    auto v = ini->read(U(c.section), U(c.key));
    if (!c.expected) {
      EXPECT_FALSE(v.has_value());
    } else {
      ASSERT_TRUE(v.has_value());
      EXPECT_EQ(toUtf8(*v), c.expected);
    }
  }
}

struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

const WriteCase kWrites[] = {
    {"value replaced in place, key keeps its spelling", "; c\r\n[a]\r\nx=1\r\n  Key = old \r\ny=2\r\n", "A", "KEY",
     "new", "; c\r\n[a]\r\nx=1\r\nKey=new\r\ny=2\r\n"},
    {"missing key after the section's last line", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "a", "k", "v",
     "[a]\r\nx=1\r\nk=v\r\n\r\n[b]\r\ny=2\r\n"},
    {"comments at the section's end stay above the new key", "[a]\r\nx=1\r\n; end\r\n\r\n", "a", "k", "v",
     "[a]\r\nx=1\r\n; end\r\nk=v\r\n\r\n"},
    {"missing section appended", "[a]\r\nx=1\r\n", "b", "k", "v", "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
    {"last line without a break", "[a]\r\nx=1", "a", "k", "v", "[a]\r\nx=1\r\nk=v\r\n"},
    {"new section after a last line without a break", "[a]\r\nx=1", "b", "k", "v", "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
    {"empty file", "", " s ", " k ", "v", "[s]\r\nk=v\r\n"},
    {"other lines keep their LF", "[a]\nx=1\ny=2\n", "a", "x", "9", "[a]\nx=9\ny=2\n"},
    {"only the first section of a name", "[a]\r\nx=1\r\n[a]\r\nk=2\r\n", "a", "k", "3",
     "[a]\r\nx=1\r\nk=3\r\n[a]\r\nk=2\r\n"},
    {"unknown lines kept", "junk line\r\n[a]\r\n[broken\r\nk=1\r\n", "a", "k", "2",
     "junk line\r\n[a]\r\n[broken\r\nk=2\r\n"},
    {"ANSI bytes of other lines untouched", "[a]\r\nraw=\x81\x8D\xFF\r\nk=1\r\n", "a", "k", "\xC3\xA9",
     "[a]\r\nraw=\x81\x8D\xFF\r\nk=\xE9\r\n"},
    {"UTF-8 stays UTF-8", "\xEF\xBB\xBF[a]\r\n", "a", "k", "\xE2\x82\xAC", "\xEF\xBB\xBF[a]\r\nk=\xE2\x82\xAC\r\n"},
    {"UTF-16 LE stays UTF-16 LE", B("\xFF\xFE[\0a\0]\0"), "a", "k", "\xE2\x82\xAC",
     B("\xFF\xFE[\0a\0]\0\r\0\n\0k\0=\0\xAC\x20\r\0\n\0")},
};

TEST(IniFile, WritesOnlyWhatItNames) {
  for (const WriteCase& c : kWrites) {
    SCOPED_TRACE(c.name);
    auto ini = IniFile::parse(c.before);
    ASSERT_TRUE(ini.has_value());
    ini->write(U(c.section), U(c.key), U(c.value));
    EXPECT_EQ(ini->bytes(), c.after);
    auto back = ini->read(U(c.section), U(c.key));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(toUtf8(*back), c.value);
  }
}

TEST(IniFile, RefusesWhatIsNotText) {
  const std::string cases[] = {
      B("[a]\r\nk=\0v\r\n"),          // a NUL in ANSI text
      B("\xEF\xBB\xBF[a]\0"),         // a NUL in UTF-8 text
      B("\xFF\xFE[\0a\0]"),           // UTF-16 of an odd length
      B("\xFF\xFE[\0\0\0]\0"),        // a NUL character in UTF-16
      B("\0\0\0\0"),                  // binary zeros
      B("MZ\x90\0\x03\0\0\0\x04\0"),  // an executable's start
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_FALSE(IniFile::parse(bytes).has_value());
  }
}

}  // namespace
