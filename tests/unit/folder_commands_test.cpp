// Folders, counts, file lists, oldest and newest file, and the file tests the If commands use.
#include "file_shell_probe.h"
#include "file_test_support.h"
#include "platform/fake/fake_file_ops.h"
#include "system/file_tests.h"

using namespace cx;
using namespace cx::test;

TEST_F(FileTest, ChangeDirAndCreateDir) {
  // CHA changes the process's current folder, so %CWD% expands to the full path of newdir.
  EXPECT_EQ(run("CRE>newdir\nCHA>newdir\nSOWrite>%CWD%"), path("newdir"));
  EXPECT_TRUE(messages().empty());
  // Moves back because CHA left the process inside newdir, and the names below resolve against the
  // current folder.
  fs::current_path(root);

  // Neither CRE leaves anything behind: a\b needs a parent that does not exist, and bad|name holds
  // a character names cannot have. Only the CHA to a missing folder gives a message.
  run("CRE>a\\b\nCRE>bad|name\nCHA>missing");
  EXPECT_FALSE(exists("a"));
  EXPECT_FALSE(exists("bad|name"));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(u"Directory missing Does Not Exist."), ustr::npos);
}

// By the results, COU flag 0 counts files in the named folder only and flag 1 includes subfolders.
// Totals: 3 text files in the whole tree and 3 folders (sub, x.txt, deep). The folder x.txt is
// never counted as a file.
TEST_F(FileTest, CountFilesAndFolders) {
  write("a.txt", "");
  write("b.dat", "");
  write("sub/c.txt", "");
  write("sub/x.txt/inner.dat", "");  // a folder named like a text file
  write("sub/deep/d.txt", "");
  // $R makes the pattern absolute. "sub\" with no file part counts the files directly in sub,
  // which is only c.txt.
  run("COU>*.txt,n1,0\nCOU>$R\\*.txt,n2,1\nCOU>sub\\,n3,0\nCDR>$R,d1,0\nCDR>$R,d2,1");
  EXPECT_EQ(var(u"n1"), u"1");
  EXPECT_EQ(var(u"n2"), u"3");
  EXPECT_EQ(var(u"n3"), u"1");
  EXPECT_EQ(var(u"d1"), u"1");
  EXPECT_EQ(var(u"d2"), u"3");

  // A link back up the tree is counted as a folder but not walked into.
  if (!makeLink(LinkKind::FolderSymlink, root, root / "sub" / "loop"))
    GTEST_SKIP() << "folder links cannot be made here";
  run("COU>$R\\*.txt,n2,1\nCDR>$R,d2,1");
  EXPECT_EQ(var(u"n2"), u"3");
  // The link is a fourth folder, yet the text-file count stays 3, so the walk does not follow it
  // back into root.
  EXPECT_EQ(var(u"d2"), u"4");
}

// GFL runs over a fake file list here, so the order and filters depend only on the four entries
// below. By these rows: sort type 1 is oldest first, 2 newest first, 3 names with numbers by value
// and 4 the reverse of that, 5 smallest first, and 6 plain text order.
TEST(FileList, OrderFiltersAndDelimiter) {
  using platform::FileInfo;
  auto entry = [](const char16_t* name, uint32_t attr, int64_t size, double time) {
    FileInfo f;
    f.name = name;
    f.attributes = attr;
    f.size = size;
    // Both times rise with the fraction given, so ordering by either gives the same result.
    f.lastWriteLocal = 46000 + time;
    f.lastWriteUtc = int64_t(time * 1e6);
    return f;
  };
  // hidden carries the archive bit too, and dir only the folder bit. GFL_ATTRIBS=2 keeps just
  // file10, and GFL_TYPE=1 just sub.
  const uint32_t file = platform::kAttrArchive, hidden = file | platform::kAttrHidden, dir = platform::kAttrDirectory;
  struct Row {
    const char* script;
    const char16_t* expected;
  } rows[] = {
      {"GFL>C:\\d\\*.txt,r", u"C:\\d\\file9;C:\\d\\file10;C:\\d\\file1"},  // reverse of the search
      {"Let>GFL_SORTTYPE=3\nGFL>C:\\d\\*,r", u"C:\\d\\file1;C:\\d\\file9;C:\\d\\file10"},
      {"Let>GFL_SORTTYPE=4\nGFL>C:\\d\\*,r", u"C:\\d\\file10;C:\\d\\file9;C:\\d\\file1"},
      {"Let>GFL_SORTTYPE=1\nGFL>*,r", u"file10;file1;file9"},  // no folder: bare names
      {"Let>GFL_SORTTYPE=2\nGFL>*,r", u"file9;file1;file10"},
      {"Let>GFL_SORTTYPE=5\nGFL>C:\\*,r", u"C:\\file9;C:\\file10;C:\\file1"},
      {"Let>GFL_SORTTYPE=6\nGFL>\\x\\*,r,{\", \"}", u"\\x\\file1, \\x\\file10, \\x\\file9"},
      {"Let>GFL_ATTRIBS=2\nGFL>d\\*,r,,", u"d\\file10"},
      {"Let>GFL_TYPE=1\nGFL>d/*,r", u"d\\sub"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    ScriptHarness h;
    platform::fake::FakeFileOps ops;
    // The search order is file1, sub, file10, file9. The default list is this order reversed with
    // the folder left out.
    ops.entries = {entry(u"file1", file, 30, 0.2), entry(u"sub", dir, 0, 0.9), entry(u"file10", hidden, 20, 0.1),
                   entry(u"file9", file, 10, 0.3)};
    // Only the file operations are faked; nothing touches the disk.
    h.fp.platform.fileOps = &ops;
    h.registry.add(system::folderHandlers());
    h.run(row.script);
    EXPECT_EQ(vars::resolveParam(*h.interpreter.lastContext(), u"r"), row.expected);
    EXPECT_TRUE(h.messages().empty());
  }
}

// Sort type 3 puts a.txt before b.txt although b.txt was written first. c.dat does not match, and
// a pattern with no match gives an empty list.
TEST_F(FileTest, FileListOnDiskAndNoMatch) {
  write("b.txt", "");
  write("a.txt", "");
  write("c.dat", "");
  run("Let>GFL_SORTTYPE=3\nGFL>$R\\*.txt,r\nGFL>$R\\*.none,s");
  EXPECT_EQ(var(u"r"), path("a.txt") + u";" + path("b.txt"));
  EXPECT_EQ(var(u"s"), u"");
}

TEST_F(FileTest, OldestAndNewestFile) {
  using std::chrono::hours;
  write("a.txt", "");
  write("b.txt", "");
  write("c.txt", "");
  fs::create_directory(root / "d");
  setAge("a.txt", hours(72));
  setAge("b.txt", hours(24));
  setAge("c.txt", hours(48));
  // The wildcard also matches folder d, but only files are compared. d* matches just the folder,
  // and the folder is then the answer. A pattern naming only a folder gives that folder as well.
  run("GOF>$R\\*,o\nGNF>$R\\*,n\nGOF>$R\\d*,single\nGNF>$R\\*.none,none\nGNF>$R\\d,folderonly");
  EXPECT_EQ(var(u"o"), path("a.txt"));
  EXPECT_EQ(var(u"n"), path("b.txt"));  // the folder is newer but is not a file
  EXPECT_EQ(var(u"single"), path("d"));
  EXPECT_EQ(var(u"none"), u"");
  EXPECT_EQ(var(u"folderonly"), path("d"));
}

// The checks use the real file operations installed by SetUp. "*.TXT" finding a.txt shows that the
// wildcard ignores case.
TEST_F(FileTest, FileTestsForTheIfCommands) {
  platform::FileOps& ops = *h.fp.platform.fileOps;
  write("a.txt", "");
  fs::create_directory(root / "empty");
  EXPECT_TRUE(system::FileExistsTest(ops, path("a.txt")));
  EXPECT_TRUE(system::FileExistsTest(ops, u"*.TXT"));
  EXPECT_TRUE(system::FileExistsTest(ops, path("empty")));
  EXPECT_FALSE(system::FileExistsTest(ops, u"*.none"));
  // A pattern inside an empty folder finds nothing, even though a listing returns "." and "..".
  EXPECT_FALSE(system::FileExistsTest(ops, path("empty\\*.*")));  // "." and ".." are no files
  EXPECT_FALSE(system::FileExistsTest(ops, u""));
  EXPECT_TRUE(system::FolderExistsTest(ops, path("empty")));
  EXPECT_TRUE(system::FolderExistsTest(ops, path("empty\\")));
  EXPECT_FALSE(system::FolderExistsTest(ops, path("a.txt")));
  EXPECT_FALSE(system::FolderExistsTest(ops, u""));
}

// The harness clock is set to the real now, so that days counted back agree with the file times
// written from the real local date.
TEST_F(FileTest, FileChangedTestCountsDaysBackFromToday) {
  // Noon today and noon yesterday, local time, with the run's clock at the real now.
  h.fp.clock.today = platform::systemPlatform().clock->now();
  h.fp.clock.ms = 0;
  std::time_t now = std::time(nullptr);
  std::tm lt = *std::localtime(&now);
  write("today.txt", "");
  write("yesterday.txt", "");
  setLocalTime("today.txt", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, 12, 0, 0);
  // tm_mday - 1 is 0 on the first of a month. mktime in setLocalTime normalises it to the last day
  // of the month before.
  setLocalTime("yesterday.txt", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday - 1, 12, 0, 0);
  // The empty script only creates a run context, which the direct FileChangedTest calls need.
  run("");
  interp::RunContext& ctx = *h.interpreter.lastContext();
  struct Row {
    const char16_t* file;
    const char16_t* criterion;
    bool expected;
  } rows[] = {
      {u"today.txt", u"<1", true},     {u"yesterday.txt", u"<1", false}, {u"yesterday.txt", u"<2", true},
      {u"today.txt", u"=0", true},     {u"today.txt", u"0", true},       {u"yesterday.txt", u"1", true},
      {u"yesterday.txt", u">0", true}, {u"yesterday.txt", u">1", false}, {u"today.txt", u"abc", true},
  };
  // By the rows, the criterion compares whole days back from today. "<N" means fewer than N days,
  // ">N" more, and "=N" or a bare N exactly N. A criterion that is not a number gives true.
  for (const Row& r : rows) {
    SCOPED_TRACE(toUtf8(r.file) + " " + toUtf8(r.criterion));
    EXPECT_EQ(system::FileChangedTest(ctx, r.file, r.criterion), r.expected);
  }
  EXPECT_TRUE(messages().empty());
  // A missing file gives false and one message, not silence.
  EXPECT_FALSE(system::FileChangedTest(ctx, u"missing.txt", u"<1"));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(u"File specifed in IfFileChangedSince is not valid."), ustr::npos);
}
