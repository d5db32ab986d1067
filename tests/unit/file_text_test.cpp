// WriteLn, ReadLn, ReadFile and AppendFile on real files.
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "file_test_support.h"

using namespace cx;
using namespace cx::test;

namespace {

// Writes each UTF-16 code unit as two bytes, low byte first, to match the FF FE mark. For example
// u"hi" gives 'h', 0, 'i', 0.
std::string utf16(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(char(c & 0xFF));
    out.push_back(char(c >> 8));
  }
  return out;
}

const std::string kBomU16 = "\xFF\xFE", kBomU8 = "\xEF\xBB\xBF";

}  // namespace

// Each row starts with a.txt absent or holding before, runs the script and compares the exact
// bytes. The utf-16 row shows that once a file carries a mark, a later write with WLN_ENCODING
// cleared still writes UTF-16.
TEST_F(FileTest, WriteLnChoosesTheEncodingAndLineEnd) {
  struct Row {
    const char* name;
    std::optional<std::string> before;  // nothing: no file yet
    std::string script;
    std::string after;
  } rows[] = {
      {"ansi new", std::nullopt, "WRI>a.txt,r,hello", "hello\r\n"},
      {"ansi append", "x\r\n", "Let>name=Bob\nWRI>a.txt,r,Hi %name%", "x\r\nHi Bob\r\n"},
      {"ansi code page", std::nullopt, "WRI>a.txt,r,caf\xC3\xA9", "caf\xE9\r\n"},
      {"no line end", std::nullopt, "Let>WLN_NOCRLF=1\nWRI>a.txt,r,hello", "hello"},
      {"utf-16 new, then the mark decides", std::nullopt,
       "Let>WLN_ENCODING=UNICODE\nWRI>a.txt,r,hi\nLet>WLN_ENCODING=\nWRI>a.txt,r,\xC4\x89",
       kBomU16 + utf16(u"hi\r\n\u0109\r\n")},
      {"utf-8 trims and keeps every character", std::nullopt, "Let>WLN_ENCODING=UTF8\nWRI>a.txt,r,  \xC4\x89x ",
       kBomU8 + "\xC4\x89x\r\n"},
      {"utf-8 mark of an existing file", kBomU8 + "a\r\n", "WRI>a.txt,r,b", kBomU8 + "a\r\nb\r\n"},
      {"empty existing file gets the mark", "", "Let>WLN_ENCODING=UNICODE\nWRI>a.txt,r,hi", kBomU16 + utf16(u"hi\r\n")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Removed at the start of every row so that one row's output never becomes the next row's
    // existing file.
    fs::remove(root / "a.txt");
    if (row.before) write("a.txt", *row.before);
    run(row.script);
    EXPECT_EQ(read("a.txt"), row.after);
    // r receives the WriteLn result, and 0 is success in every row.
    EXPECT_EQ(var(u"r"), u"0");
    EXPECT_TRUE(messages().empty());
  }
}

// Every write here aims at something that cannot be created.
TEST_F(FileTest, WriteLnFailuresGiveTheErrorNumberAndCreateNothing) {
  fs::create_directory(root / "d");
  struct Row {
    const char* script;
    const char16_t* result;
  } rows[] = {
      {"WRI>d,r,x", u"5"},                                     // a folder
      {"WRI>a|b.txt,r,x", u"123"},                             // a character names cannot hold
      {"WRI>no\\a.txt,r,x", u"3"},                             // a missing folder
      {"Let>WLN_ENCODING=UNICODE\nWRI>no\\a.txt,r,x", u"-1"},  // the Unicode branch
      {"Let>WLN_ENCODING=UTF8\nWRI>a?.txt,r,x", u"-1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    run(row.script);
    EXPECT_EQ(var(u"r"), row.result);
  }
  // One entry means only folder d is left, so no failed write created a file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_empty(root / "d"));
}

TEST_F(FileTest, ReadLnFollowsTheLineRules) {
  write("ansi.txt", "one\r\ntwo");
  write("lf.txt", "a\nb\n\nc");
  write("cr.txt", "a\rb\r");
  write("empty.txt", "");
  write("u8.txt", kBomU8 + "x\r\n\xC4\x89y\r\n");
  write("u16.txt", kBomU16 + utf16(u"p\r\nq"));
  fs::create_directory(root / "sub");
  struct Row {
    const char* file;
    const char* line;
    const char16_t* expected;
  } rows[] = {
      {"ansi.txt", "1", u"one"},
      {"ansi.txt", "2", u"two"},
      {"ansi.txt", "3", u"##EOF##"},
      {"ansi.txt", "0", u""},
      {"ansi.txt", "-1", u""},
      {"ansi.txt", "x", u"##NOFILE##"},
      {"ansi.txt", "$2", u"two"},
      {"lf.txt", "3", u""},
      {"lf.txt", "4", u"c"},
      {"lf.txt", "5", u"##EOF##"},
      {"cr.txt", "2", u"b"},
      {"cr.txt", "3", u"##EOF##"},
      {"empty.txt", "0", u""},
      {"empty.txt", "-1", u"##EOF##"},
      {"empty.txt", "1", u"##EOF##"},
      {"u8.txt", "2", u"\u0109y"},
      {"u8.txt", "3", u"##EOF##"},
      {"u8.txt", "0", u"##ERR## - Code : -1"},
      {"u16.txt", "1", u"p"},
      {"u16.txt", "2", u"q"},
      {"missing.txt", "1", u"##NOFILE##"},
      {"sub", "1", u"##NOFILE##"},
  };
  // All rows go into one script with one RLN line each and their own variable v0, v1, and so on.
  // The reads therefore also run one after another in a single run.
  std::string script;
  for (size_t i = 0; i < std::size(rows); ++i)
    script += std::string("RLN>") + rows[i].file + "," + rows[i].line + ",v" + std::to_string(i) + "\n";
  run(script);
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(std::string(rows[i].file) + " line " + rows[i].line);
    // toDecimal rebuilds the v<i> name the script assigned for row i.
    EXPECT_EQ(var(u"v" + toDecimal(int64_t(i))), rows[i].expected);
  }
}

TEST_F(FileTest, ReadLnSeesChangesMadeBetweenCalls) {
  write("f.txt", "a\r\nb\r\n");
  // The WriteLn between the two reads appends "c", so the second RLN must see a third line that
  // did not exist at the first read.
  run("RLN>f.txt,2,x\nWRI>f.txt,r,c\nRLN>f.txt,3,y");
  EXPECT_EQ(var(u"x"), u"b");
  EXPECT_EQ(var(u"y"), u"c");

  // Changed by someone else, so that the lines move: once longer, once in place with the same size.
  write("f.txt", "first\r\nB2\r\n");
  run("RLN>f.txt,2,x");
  EXPECT_EQ(var(u"x"), u"B2");
  write("f.txt", "ab\r\nC3xxx\r\n");
  // Both contents are 11 bytes, so the size cannot reveal the change. Moving the time 5 seconds
  // ahead gives the file a visibly later write time.
  fs::last_write_time(root / "f.txt", fs::last_write_time(root / "f.txt") + std::chrono::seconds(5));
  run("RLN>f.txt,2,x");
  EXPECT_EQ(var(u"x"), u"C3xxx");

  // Replaced by a copy, which keeps the source's time.
  write("g.txt", "a\r\nD4\r\n");
  // CF_OVERWRITE=1 lets COP replace f.txt. The copy carries g.txt's time, which need not be later
  // than the time RLN saw before.
  run("RLN>f.txt,2,x\nLet>CF_OVERWRITE=1\nCOP>g.txt,f.txt\nRLN>f.txt,2,y");
  EXPECT_EQ(var(u"y"), u"D4");
}

// What is kept between reads of an unchanged file must never outlive a change made by another program:
// each change is made between two reads of a loop, after the file was read (and kept) once.
TEST_F(FileTest, ReadLnKeepsNothingStaleAcrossOutsideChanges) {
  // change runs between the two script runs, and line2 is the second line expected afterwards.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    const char16_t* line2;
  };
  const std::vector<Case> cases = {
      {"appended by a writer that stays open",
       [](const fs::path& f) {
         std::ofstream out(f, std::ios::binary | std::ios::app);
         // The flush puts the bytes in the file before the lambda returns.
         out << "three\r\n" << std::flush;
       },
       u"two"},
      {"truncated", [](const fs::path& f) { fs::resize_file(f, 6); }, u"t"},
      {"rewritten in place with the same size and time",
       [](const fs::path& f) {
         // The time is saved so that it can be put back after the rewrite, leaving size and time
         // exactly as before.
         const auto t = fs::last_write_time(f);
         std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
         // Offset 5 is just past "one\r\n", so "TWO" overwrites "two" in place.
         io.seekp(5);
         io << "TWO";
         io.close();
         fs::last_write_time(f, t);
       },
       u"TWO"},
      {"replaced by a rename of a file with the same size and time",
       [](const fs::path& f) {
         const fs::path other = f.parent_path() / "other.txt";
         { std::ofstream(other, std::ios::binary) << "one\r\nTWO\r\n"; }
         // The replacement gets the old file's time and has its size, so only the content and the
         // file itself differ.
         fs::last_write_time(other, fs::last_write_time(f));
         fs::rename(other, f);
       },
       u"TWO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("f.txt", "one\r\ntwo\r\n");
    run("RLN>f.txt,1,a\nRLN>f.txt,2,b");
    ASSERT_EQ(var(u"b"), u"two");
    c.change(root / "f.txt");
    run("RLN>f.txt,2,b\nRLN>f.txt,3,c");
    EXPECT_EQ(var(u"b"), c.line2);
    const bool appended = std::string(c.name).starts_with("appended");
    EXPECT_EQ(var(u"c"), appended ? u"three" : u"##EOF##");
  }
}

// With a mark, each line end comes back as CRLF, and the last line gets one too: u16 "a\nb" reads
// as "a\r\nb\r\n". A file holding only a mark reads as empty, and a missing file or a folder reads
// as ##NOFILE##.
TEST_F(FileTest, ReadFileDecodesByTheMark) {
  write("ansi.txt", "a\nb\xE9");
  write("u16.txt", kBomU16 + utf16(u"a\nb"));
  write("u8.txt", kBomU8 + "x\ry");
  write("mark.txt", kBomU8);
  fs::create_directory(root / "sub");
  run("RFL>ansi.txt,a\nRFL>u16.txt,b\nRFL>u8.txt,c\nRFL>mark.txt,d\nRFL>missing.txt,e\nRFL>sub,f");
  EXPECT_EQ(var(u"a"), u"a\nb\u00E9");  // without a mark the bytes stay as they are
  EXPECT_EQ(var(u"b"), u"a\r\nb\r\n");
  EXPECT_EQ(var(u"c"), u"x\r\ny\r\n");
  EXPECT_EQ(var(u"d"), u"");
  EXPECT_EQ(var(u"e"), u"##NOFILE##");
  EXPECT_EQ(var(u"f"), u"##NOFILE##");
}

TEST_F(FileTest, AppendFileJoinsTwoFiles) {
  write("a.txt", "first\r\n");
  write("b.txt", "second");
  // The second join names a missing input; it gives -1 and must not create d.txt.
  run("APP>a.txt,b.txt,c.txt,r\nAPP>a.txt,missing.txt,d.txt,s");
  EXPECT_EQ(read("c.txt"), "first\r\nsecond");
  // 13 is the joined length: the 7 bytes of "first\r\n" plus the 6 of "second".
  EXPECT_EQ(var(u"r"), u"13");
  EXPECT_EQ(var(u"s"), u"-1");
  EXPECT_FALSE(exists("d.txt"));

  // An input named as the output is joined, not emptied first.
  run("APP>a.txt,b.txt,a.txt,r");
  EXPECT_EQ(read("a.txt"), "first\r\nsecond");
  EXPECT_EQ(var(u"r"), u"13");
}
