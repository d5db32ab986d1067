// CSVFileToArray and the ZIP commands on real files.
#include <zip.h>

#include <cstdlib>
#include <cstring>

#include "file_test_support.h"

using namespace cx;
using namespace cx::test;

namespace {

// Writes an archive whose entries are given by name and contents; link entries carry the Unix
// symbolic-link mode in their external attributes.
void makeZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries,
             const std::vector<std::string>& links = {}) {
  // zip_source_buffer is given ownership (last argument 1), so the copy comes from malloc. The
  // extra byte keeps the allocation non-empty when the contents are empty.
  int err = 0;
  zip_t* z = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  auto add = [&](const std::string& name, const std::string& data) {
    void* copy = std::malloc(data.size() + 1);
    std::memcpy(copy, data.data(), data.size());
    zip_source_t* src = zip_source_buffer(z, copy, data.size(), 1);
    return zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
  };
  for (const auto& [name, data] : entries) add(name, data);
  for (const auto& name : links) {
    // The link target is the entry's data. The mode 0120777 is the Unix symbolic-link type with
    // full permissions, placed in the high 16 bits of the external attributes.
    const zip_int64_t i = add(name, "/etc/passwd");
    zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
  }
  ASSERT_EQ(zip_close(z), 0);
}

}  // namespace

// Lines split on CRLF or LF and are counted from 1, with fields from 0. Spaces around an unquoted
// field are kept (" y "), a trailing comma adds an empty field, and the Latin-1 byte 0xE9 reads as
// é.
TEST_F(FileTest, CsvFileToArrayLinesFieldsAndQuotes) {
  write("a.csv", "a,b,c\r\nx\r\n\r\n\"a\",\"b,c\"\r\n \"q\"\"x\" , y ,\r\ncaf\xE9\nlast");
  run("CSVFileToArray>a.csv,A");
  struct Row {
    const char16_t* name;
    const char16_t* value;
  } rows[] = {
      {u"A", u"<array>"},     {u"A_count", u"7"},   {u"A_1_0", u"a"},        {u"A_1_1", u"b"},
      {u"A_1_2", u"c"},       {u"A_1_count", u"3"}, {u"A_2_0", u"x"},        {u"A_2_count", u"1"},
      {u"A_3_count", u"0"},   {u"A_4_0", u"a"},     {u"A_4_1", u"b,c"},      {u"A_4_count", u"2"},
      {u"A_5_count", u"3"},   {u"A_5_1", u" y "},   {u"A_5_2", u""},         {u"A_6_0", u"caf\u00e9"},
      {u"A_6_count", u"1"},   {u"A_7_0", u"last"},
  };
  for (const Row& r : rows) EXPECT_EQ(var(r.name), r.value) << toUtf8(r.name);
  EXPECT_EQ(var(u"A_3_0"), u"A_3_0");  // an empty line has no elements
  EXPECT_TRUE(messages().empty());

  // Elements that exist already are updated in place, in the scope that holds them.
  write("b.csv", "new,2\r\n");
  // The new file has one line, so A_count drops to 1. A_1_0 is overwritten and the following Let
  // sees the new value.
  run("Let>A_1_0=old\nCSVFileToArray>b.csv,A\nLet>A_1_0=%A_1_0%!");
  EXPECT_EQ(var(u"A_1_0"), u"new!");
  EXPECT_EQ(var(u"A_1_1"), u"2");
  EXPECT_EQ(var(u"A_count"), u"1");

  // A missing file sets the array name to ##NOFILE## and writes no count.
  run("Let>B=kept\nCSVFileToArray>missing.csv,B");
  EXPECT_EQ(var(u"B"), u"##NOFILE##");
  EXPECT_EQ(var(u"B_count"), u"B_count");
}

TEST_F(FileTest, ZipRoundTripWithMasksAndRecursion) {
  write("src/a.txt", "alpha");
  write("src/b.log", "beta");
  write("src/sub/c.txt", std::string(100000, 'c'));
  // Results are 0 on success and 1 on failure. Extracting *.log from an archive holding only a.txt
  // still succeeds, while a missing archive fails. A mask that matches nothing fails and creates
  // no archive.
  run("ZIPAddFiles>$R\\flat.zip,$R\\src\\*.txt,9,0,r1\n"
      "ZIPAddFiles>$R\\deep.zip,$R\\src\\*.txt,0,1,r2\n"
      "ZIPExtractFiles>$R\\deep.zip,*.*,$R\\out\\new,r3\n"
      "ZIPExtractFiles>$R\\flat.zip,*.log,$R\\none,r4\n"
      "ZIPExtractFiles>$R\\missing.zip,*.*,$R\\none,r5\n"
      "ZIPAddFiles>$R\\empty.zip,$R\\src\\*.xyz,9,1,r6\n");
  EXPECT_EQ(var(u"r1") + var(u"r2") + var(u"r3") + var(u"r4") + var(u"r5") + var(u"r6"), u"000011");
  EXPECT_EQ(read("out/new/a.txt"), "alpha");
  EXPECT_EQ(read("out/new/sub/c.txt"), std::string(100000, 'c'));
  EXPECT_FALSE(exists("out/new/b.log"));
  int err = 0;
  zip_t* z = zip_open((root / "flat.zip").string().c_str(), ZIP_RDONLY, &err);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(zip_get_num_entries(z, 0), 1);  // no recursion: only a.txt
  zip_close(z);
  EXPECT_FALSE(exists("empty.zip"));
  EXPECT_TRUE(messages().empty());
}

// Every hostile archive returns 1 with exactly one message. Even ok.txt, which comes before the
// bad entry, is not written, so all entries are checked before extraction starts.
TEST_F(FileTest, ZipExtractionRefusesEscapesAndBombs) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> links;
    const char* report;
  } rows[] = {
      {"parent", {{"ok.txt", "1"}, {"../evil.txt", "x"}}, {}, "leads out"},
      {"nested parent", {{"a/../../evil.txt", "x"}}, {}, "leads out"},
      {"backslash parent", {{"a\\..\\..\\evil.txt", "x"}}, {}, "leads out"},
      {"absolute", {{"/tmp/evil.txt", "x"}}, {}, "absolute"},
      {"drive", {{"C:/evil.txt", "x"}}, {}, "absolute"},
      {"link", {{"ok.txt", "1"}}, {"evil"}, "is a link"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove_all(root / "dest");
    makeZip(root / "t.zip", r.entries, r.links);
    h.fp.dialogs.shown.clear();
    run("ZIPExtractFiles>$R\\t.zip,*.*,$R\\dest,res");
    EXPECT_EQ(var(u"res"), u"1");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(U(r.report)), ustr::npos) << toUtf8(messages()[0]);
    EXPECT_FALSE(exists("dest/ok.txt"));  // nothing at all is written
    EXPECT_FALSE(exists("evil.txt"));
  }

  // A 3 MiB entry exceeds ZIP_MAX_MB=2 and is refused whole, but it extracts under a limit of 4.
  makeZip(root / "big.zip", {{"zeros.bin", std::string(3 << 20, '\0')}});
  h.fp.dialogs.shown.clear();
  run("Let>ZIP_MAX_MB=2\nZIPExtractFiles>$R\\big.zip,*.*,$R\\dest2,res");
  EXPECT_EQ(var(u"res"), u"1");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(u"ZIP_MAX_MB"), ustr::npos);
  EXPECT_FALSE(exists("dest2/zeros.bin"));
  h.fp.dialogs.shown.clear();
  run("Let>ZIP_MAX_MB=4\nZIPExtractFiles>$R\\big.zip,*.*,$R\\dest2,res");
  EXPECT_EQ(var(u"res"), u"0");
  EXPECT_EQ(fs::file_size(root / "dest2/zeros.bin"), 3u << 20);
}
