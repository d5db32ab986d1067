// The database commands on embedded SQLite: handles, array layouts, NULLs, Unicode and errors.
#include "data/data_handlers.h"
#include "file_test_support.h"
#include "interp/run.h"

using namespace cx;
using namespace cx::test;

namespace {

// Uses %h%, so a DBConnect must set h first. CREATE affects 0 rows and the two-row INSERT 2, which
// tests read back as r0 and r1.
const char* kSetUp =
    "Let>sql=CREATE TABLE t(ID INTEGER, NAME TEXT, BORN DATE, NOTE TEXT)\n"
    "DBExec>%h%,%sql%,r0\n"
    "Let>sql=INSERT INTO t VALUES(1,'Ann','2024-02-29',NULL),(2,'Bj\xC3\xB8rn \xE2\x82\xAC','1999-12-31','x')\n"
    "DBExec>%h%,%sql%,r1\n";

}  // namespace

TEST_F(FileTest, DbHandlesAndFailedConnections) {
  // Handles follow attempt order even when one fails: h2 fails, yet h3 is 3. The three commands on
  // closed handle 1, handle 0 and unknown handle 9 each give "No valid connection" and store
  // nothing.
  run("DBConnect>db1.sqlite,h1\n"
      "DBConnect>Driver={No Such Driver};Server=127.0.0.1,h2\n"
      "DBConnect>Data Source=db3.sqlite;Version=3;,h3\n"
      "DBConnect>Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb,h4\n"
      "DBClose>1\n"
      "DBQuery>1,SELECT 1,A,n,f\n"
      "DBExec>0,SELECT 1,r\n"
      "DBQuery>9,SELECT 1,A,n,f\n");
  EXPECT_EQ(var(u"h1"), u"1");
  EXPECT_EQ(var(u"h2").substr(0, 4), u"ERR ");
  EXPECT_GT(var(u"h2").size(), 4u);
  EXPECT_EQ(var(u"h3"), u"3");
  EXPECT_EQ(var(u"h4").substr(0, 4), u"ERR ");
  EXPECT_TRUE(exists("db3.sqlite"));
  const auto m = messages();
  ASSERT_EQ(m.size(), 3u);
  for (const ustr& s : m) EXPECT_NE(s.find(u"No valid connection"), ustr::npos);
  EXPECT_EQ(var(u"A"), u"A");  // nothing stored
  EXPECT_EQ(var(u"r"), u"r");

  // A file that is not a database fails at connect time with an "ERR " result.
  write("notadb.sqlite", std::string(4096, 'x'));
  run("DBConnect>notadb.sqlite,h");
  EXPECT_EQ(var(u"h").substr(0, 4), u"ERR ");
}

// The sixth DBQuery argument 1 names elements by column (B_1_ID) instead of index. A NULL reads as
// empty, and a query with no rows still creates the array with zero counts.
TEST_F(FileTest, DbQueryArrayLayouts) {
  run(std::string("DBConnect>:memory:,h\n") + kSetUp +
      "Let>q=SELECT ID, NAME, BORN, NOTE FROM t ORDER BY ID\n"
      "DBQuery>%h%,%q%,A,n,f\n"
      "Let>q=SELECT ID, NAME FROM t ORDER BY ID\n"
      "DBQuery>%h%,%q%,B,bn,bf,1\n"
      "DBQuery>%h%,SELECT * FROM t WHERE ID > 5,C,cn,cf\n"
      "Let>sql=UPDATE t SET NOTE='y' WHERE ID >= 1\n"
      "DBExec>%h%,%sql%,r2\n");
  struct Row {
    const char16_t* name;
    const char16_t* value;
  } rows[] = {
      {u"r0", u"0"},     {u"r1", u"2"},        {u"n", u"2"},          {u"f", u"4"},
      {u"A", u"<array>"}, {u"A_1_1", u"1"},    {u"A_1_2", u"Ann"},    {u"A_1_3", u"2024-02-29"},
      {u"A_1_4", u""},   {u"A_2_2", u"Bj\u00f8rn \u20ac"},             {u"A_2_4", u"x"},
      {u"B_1_ID", u"1"}, {u"B_2_NAME", u"Bj\u00f8rn \u20ac"},          {u"bn", u"2"},
      {u"bf", u"2"},     {u"C", u"<array>"},   {u"cn", u"0"},         {u"cf", u"0"},
      {u"r2", u"2"},
  };
  for (const Row& r : rows) EXPECT_EQ(var(r.name), r.value) << toUtf8(r.name);
  EXPECT_TRUE(messages().empty());
}

// A failing statement is reported, yet the row and field counts are written as 0 and the array is
// still created.
TEST_F(FileTest, DbErrorsAreReportedAndCountsStillWritten) {
  run("DBConnect>:memory:,h\n"
      "DBQuery>%h%,SELECT x FROM nowhere,A,n,f\n"
      "DBExec>%h%,DROP TABLE nowhere,r\n");
  const auto m = messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_NE(m[0].find(u"no such table: nowhere"), ustr::npos) << toUtf8(m[0]);
  EXPECT_EQ(var(u"n"), u"0");
  EXPECT_EQ(var(u"A"), u"<array>");
  EXPECT_EQ(var(u"r"), u"0");
}

// An event handler that closes the connection while the query is walking its records: the query
// finishes on its own reference and the handle is gone afterwards.
TEST_F(FileTest, DbCloseDuringAQueryKeepsTheQueryWhole) {
  // A bare Let makes the interpreter keep a context whose procedures can be called directly.
  run("Let>L=");  // a context with its system variables
  interp::RunContext& ctx = *h.interpreter.lastContext();
  interp::ExecProcByName(ctx, "cxDBConnect", u":memory:,h");
  interp::ExecProcByName(ctx, "cxDBExec", u"1,CREATE TABLE t(x),r");
  interp::ExecProcByName(ctx, "cxDBExec",
                         u"1,WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<500) "
                         u"INSERT INTO t SELECT i FROM c,r");
  int closes = 0;
  // Each message pump during the query closes handle 1 and advances the fake clock 100 ms. The
  // query still returns all 500 rows, and the next query on handle 1 fails.
  h.fp.pump.onPump = [&] {
    ++closes;
    interp::ExecProcByName(ctx, "cxDBClose", u"1");
    h.fp.clock.ms += 100;
  };
  interp::ExecProcByName(ctx, "cxDBQuery", u"1,SELECT x FROM t,A,n,f");
  h.fp.pump.onPump = nullptr;
  EXPECT_GT(closes, 0);
  EXPECT_EQ(vars::resolveParam(ctx, u"n"), u"500");
  EXPECT_EQ(vars::resolveParam(ctx, u"A_500_1"), u"500");
  interp::ExecProcByName(ctx, "cxDBQuery", u"1,SELECT 1,B,n2,f2");
  EXPECT_NE(messages().back().find(u"No valid connection"), ustr::npos);
}
