// The XL commands on the built-in workbook engine: handles, sheets, cells and save failures.
#include "data/workbook.h"
#include "file_test_support.h"

using namespace cx;
using namespace cx::test;

// Handle numbers count up from 1 and are never given out again. The failed XLOpen still uses up 3,
// so h4 gets 4, while the failed XLCreate into a missing folder uses none, so h6 gets 5.
TEST_F(FileTest, WorkbookHandlesAreNeverReused) {
  run("XLCreate>,0,h1\n"
      "XLCreate>,0,h2\n"
      "XLQuit>1\n"
      "XLOpen>missing.xlsx,0,h3\n"          // fails, keeps its slot
      "XLCreate>,0,h4\n"
      "XLCreate>nofolder\\x.xlsx,0,h5\n"    // fails, leaves no slot
      "XLCreate>,0,h6\n"
      "XLGetCell>1,Sheet1,1,1,q1\n"         // quit: no longer valid
      "XLGetCell>abc,Sheet1,1,1,q2\n"
      "XLSetCell>0,Sheet1,1,1,x,q3\n"
      "XLGetCell>2,sheet1,1,1,q4\n"         // sheet names are compared exactly
      "XLGetCell>2,Sheet1,0,1,q5\n");
  // Failed opens and creates leave ERR. Quit, non-numeric and zero handles leave -1. A wrongly
  // cased sheet name writes nothing, so q4 still reads as its own name.
  const char16_t* expected[][2] = {{u"h1", u"1"}, {u"h2", u"2"}, {u"h3", u"ERR"}, {u"h4", u"4"}, {u"h5", u"ERR"},
                                   {u"h6", u"5"}, {u"q1", u"-1"}, {u"q2", u"-1"}, {u"q3", u"-1"}, {u"q4", u"q4"}};
  for (const auto& e : expected) EXPECT_EQ(var(e[0]), e[1]) << toUtf8(e[0]);
  // Row 0 is out of range, and the error text lands in q5 itself, so only its prefix is checked.
  EXPECT_EQ(var(u"q5").substr(0, 5), u"ERR: ");
  // Only the sheet-name failure shows a message; every other failure above reports through its
  // variable alone.
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(u"ERR: Worksheet sheet1 does not exist in specified workbook"), ustr::npos);
}

TEST_F(FileTest, WorkbookSheetsCellsAndRoundTrip) {
  // XLDelRow moves the lower rows up by one. The formula typed at (2,3) reads back at (1,3), 1e3
  // from (4,1) at (3,1), and the text at (1,1) is gone. All reads go through the handle reopened
  // from the saved file.
  run("XLCreate>,0,h\n"
      "XLAddSheet>%h%,Two\n"
      "XLAddSheet>%h%,Three\n"
      "XLDelSheet>%h%,Two\n"
      "XLSetCell>%h%,Three,2,3,=A1&\"x\",r\n"
      "XLSetCell>%h%,Three,4,1,1e3,r\n"
      "XLSetCell>%h%,Three,1,1,text,r\n"
      "XLDelRow>%h%,Three,1\n"
      "XLSave>%h%,$R\\b.xlsx\n"
      "XLOpen>$R\\b.xlsx,0,k\n"
      "XLGetSheetNames>%k%,names\n"
      "XLGetSheetDims>%k%,Three,rows,cols\n"
      "XLGetCell>%k%,Three,1,3,f\n"
      "XLGetCell>%k%,Three,3,1,n\n"
      "XLGetCell>%k%,Three,1,1,gone\n");
  // The deleted sheet is left out, and the rest are joined by semicolons in the order they were
  // added.
  EXPECT_EQ(var(u"names"), u"Sheet1;Three");
  EXPECT_EQ(var(u"rows") + u"," + var(u"cols"), u"3,3");
  // A formula reads back as its own text, equals sign included, not as a computed value.
  EXPECT_EQ(var(u"f"), u"=A1&\"x\"");
  EXPECT_EQ(var(u"n"), u"1e3");
  EXPECT_EQ(var(u"gone"), u"");
  EXPECT_TRUE(messages().empty()) << toUtf8(messages().front());
}

TEST_F(FileTest, WorkbookSaveReportsFailures) {
  write("ro.xlsx", "old");
  // Removing every write bit leaves ro.xlsx read-only; XLSave must report it and keep the old
  // content.
  fs::permissions(root / "ro.xlsx", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::create_directory(root / "dir.xlsx");
  struct Row {
    const char* target;
    const char* report;
  } rows[] = {
      {"$R\\ro.xlsx", "read-only"},
      {"$R\\dir.xlsx", "is a folder"},
      {"$R\\no\\such\\folder\\x.xlsx", "XLSave cannot save"},
      {"$R\\old.xls", "only .xlsx"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.target);
    h.fp.dialogs.shown.clear();
    run(std::string("XLCreate>,0,h\nXLSave>%h%,") + r.target);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(U(r.report)), ustr::npos) << toUtf8(messages()[0]);
  }
  EXPECT_EQ(read("ro.xlsx"), "old");
  h.fp.dialogs.shown.clear();
  // An XLSave with a third parameter gives exactly one message and writes no file.
  run("XLCreate>,0,h\nXLSave>%h%,$R\\x.xlsx,56");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_FALSE(exists("x.xlsx"));
}

// parseCellRef gives (row, column) and skips dollar signs. AB is 1*26+2 = 28, and XFD1048576 is
// the largest reference accepted.
TEST(Workbook, CellReferencesAndTyping) {
  EXPECT_EQ(data::parseCellRef(u"A1"), std::make_pair(1u, 1u));
  EXPECT_EQ(data::parseCellRef(u"$AB$12"), std::make_pair(12u, 28u));
  EXPECT_EQ(data::parseCellRef(u"XFD1048576"), std::make_pair(1048576u, 16384u));
  // The bad texts lack a column or a row, use row 0, go one past the largest column or row, or
  // carry letters after the row.
  for (const char16_t* bad : {u"", u"A", u"1", u"A0", u"XFE1", u"A1048577", u"A1B"}) EXPECT_FALSE(data::parseCellRef(bad));
  EXPECT_EQ(data::columnName(28), u"AB");
  EXPECT_EQ(data::columnName(16384), u"XFD");
  struct Row {
    const char16_t* typed;
    data::Cell::Kind kind;
  } rows[] = {{u"12", data::Cell::Kind::Number},  {u"-1.5e-3", data::Cell::Kind::Number},
              {u"1.", data::Cell::Kind::Number},  {u"1e", data::Cell::Kind::Text},
              {u"007x", data::Cell::Kind::Text},  {u"=", data::Cell::Kind::Text},
              {u"=A1", data::Cell::Kind::Formula}, {u"", data::Cell::Kind::Empty}};
  // A text is a number only if all of it parses, so 1. passes while 1e and 007x stay text. A lone
  // = is text and a longer one a formula, and an empty text leaves the cell empty.
  for (const Row& r : rows) {
    data::Cell c;
    data::setCellValue(c, r.typed);
    EXPECT_EQ(c.kind, r.kind) << toUtf8(r.typed);
  }
}

// Numbers under a date or time format read as dates; other formats and texts stay as they are.
TEST(Workbook, DateFormatsGiveDates) {
  using data::Cell;
  const platform::DateTimeFormats f;  // dd/MM/yyyy, HH:mm:ss
  struct Row {
    Cell::Kind kind;
    const char16_t* value;
    const char16_t* format;
    const char16_t* text;
  } rows[] = {
      {Cell::Kind::Number, u"45364", u"yyyy-mm-dd", u"13/03/2024"},
      {Cell::Kind::Number, u"45364.5", u"m/d/yy h:mm", u"13/03/2024 12:00:00"},
      {Cell::Kind::Number, u"0.25", u"h:mm:ss", u"06:00:00"},
      {Cell::Kind::Number, u"1.5", u"[h]:mm", u"01/01/1900 12:00:00"},  // before the 29 February 1900 that never was
      {Cell::Kind::Number, u"45364", u"[$-409]d-mmm-yy;@", u"13/03/2024"},
      {Cell::Kind::Formula, u"45364", u"dd/mm/yyyy", u"13/03/2024"},
      {Cell::Kind::Number, u"45364", u"0.00", u"45364"},
      {Cell::Kind::Number, u"45364", u"#,##0 \"days\"", u"45364"},
      {Cell::Kind::Number, u"45364", u"[Red]0.00E+00", u"45364"},
      {Cell::Kind::Number, u"45364", u"General", u"45364"},
      {Cell::Kind::Number, u"1e300", u"yyyy", u"1e300"},  // outside the calendar: stays a number
      {Cell::Kind::Text, u"hello", u"yyyy-mm-dd", u"hello"},
  };
  // The text follows the platform pictures, not the cell's own. A whole value shows a date, one
  // below 1 a time, and one with both parts both, as 45364.5 and 1.5 show.
  for (const Row& r : rows) {
    Cell c;
    c.kind = r.kind;
    c.value = r.value;
    c.format = r.format;
    // Every row gets formula A1, yet the Formula row still prints its value, so cellText goes by
    // value and format alone.
    c.formula = u"A1";
    // Letters in quotes or square brackets, such as the d of "days" and of [Red], do not make a
    // format a date. A [$-409] prefix before a date picture does not hide one either.
    EXPECT_EQ(data::cellText(c, f), r.text) << toUtf8(r.value) << " " << toUtf8(r.format);
  }
}
