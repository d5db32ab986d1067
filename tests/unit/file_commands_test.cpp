// Copy, move, rename and delete; sizes and times; file-name parts.
#include "file_shell_probe.h"
#include "file_test_support.h"
#include "platform/fake/fake_file_ops.h"

using namespace cx;
using namespace cx::test;

namespace {

// Only the direct entries of the folder are listed, as bare names, and they are sorted so that
// tests can compare them with fixed vectors whatever order the directory iterator gives.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST_F(FileTest, CopyKeepsAnExistingTargetUnlessOverwriteIsOn) {
  write("a.txt", "new");
  write("b.txt", "old");
  write("c.txt", "old");
  run("Let>CF_OVERWRITE=1\nCOP>a.txt,c.txt");
  EXPECT_EQ(var(u"CF_RESULT"), u"True");
  EXPECT_EQ(var(u"CF_RESULT_CODE"), u"0");
  EXPECT_EQ(read("c.txt"), "new");
  // A count of three shows that the overwriting copy replaced c.txt in place and made no renamed
  // duplicate beside it.
  EXPECT_EQ(namesIn(root).size(), 3u);

  // The skip comes after the overwrite half, so that half still runs on shells that overwrite on a
  // collision.
  if (!shellRenamesOnCollision()) GTEST_SKIP() << "this system's shell overwrites instead of renaming on a collision";
  run("COP>a.txt,b.txt");
  EXPECT_EQ(var(u"CF_RESULT_CODE"), u"0");
  EXPECT_EQ(read("b.txt"), "old");
  std::vector<std::string> names = namesIn(root);
  ASSERT_EQ(names.size(), 4u);
  // The shell picks the renamed copy's name, so the loop finds the one entry that is none of the
  // three originals and checks only its content.
  for (const auto& n : names)
    if (n != "a.txt" && n != "b.txt" && n != "c.txt") {
      EXPECT_EQ(read(n), "new") << n;
    }
}

TEST_F(FileTest, CopyWithWildcardsFillsATargetFolder) {
  write("x1.txt", "1");
  write("x2.txt", "2");
  write("y.dat", "y");
  // The target folder "out" does not exist beforehand and is created by the copy; y.dat does not
  // match x*.txt and stays in the root.
  run("COP>x*.txt,out");
  EXPECT_EQ(var(u"CF_RESULT_CODE"), u"0");
  EXPECT_EQ(namesIn(root / "out"), (std::vector<std::string>{"x1.txt", "x2.txt"}));
  EXPECT_EQ(read("out/x2.txt"), "2");
}

TEST_F(FileTest, MoveAndRename) {
  write("a.txt", "a");
  fs::create_directory(root / "sub");
  // MOV puts a.txt into sub, and REN turns it into sub\c.txt; with MF_RENAME=1 the last MOV is
  // sent as a rename (as the request test below shows), so d.txt is named relative to sub.
  run("MOV>a.txt,sub\nREN>sub\\a.txt,c.txt\nLet>MF_RENAME=1\nMOV>$R\\sub\\c.txt,d.txt");
  EXPECT_EQ(var(u"CF_RESULT_CODE"), u"0");
  EXPECT_EQ(namesIn(root), (std::vector<std::string>{"sub"}));
  EXPECT_EQ(namesIn(root / "sub"), (std::vector<std::string>{"d.txt"}));  // a bare new name stays in its folder
  EXPECT_EQ(read("sub/d.txt"), "a");
}

TEST_F(FileTest, DeleteWithWildcardsTakesMatchingFilesAndFolders) {
  write("a.txt", "");
  write("b.txt", "");
  write("keep.dat", "");
  // dir.txt is a folder whose name matches *.txt, so the wildcard delete removes it together with
  // inner.dat, and only keep.dat is left.
  write("dir.txt/inner.dat", "");
  run("DEL>*.txt");
  EXPECT_EQ(var(u"CF_RESULT_CODE"), u"0");
  EXPECT_EQ(namesIn(root), (std::vector<std::string>{"keep.dat"}));
}

TEST_F(FileTest, DeleteNeverFollowsAFolderLink) {
  write("outside/precious.txt", "keep");
  fs::create_directory(root / "inside");
  if (!makeLink(LinkKind::FolderSymlink, root / "outside", root / "inside" / "link"))
    GTEST_SKIP() << "folder links cannot be made here";
  write("inside/plain.txt", "");
  run("DEL>inside\\*");
  EXPECT_EQ(read("outside/precious.txt"), "keep");
  // inside ends up empty, so the link entry itself was removed while the folder it points to kept
  // its file.
  EXPECT_TRUE(fs::is_empty(root / "inside"));
}

// A target that is the source under another name (a link to it, a second hard link) is the same file:
// the copy is refused as the shell refuses a copy onto itself, and the data stays.
TEST_F(FileTest, CopyOntoAnotherNameOfTheSourceKeepsItsData) {
  for (LinkKind kind : {LinkKind::FileSymlink, LinkKind::HardLink}) {
    SCOPED_TRACE(int(kind));
    fs::remove_all(root / "d");
    write("d/a.txt", "precious");
    // Each link kind is tried on its own; a kind the system cannot make is passed over instead of
    // failing the whole test.
    if (!makeLink(kind, root / "d" / "a.txt", root / "d" / "link.txt")) continue;  // not on this system
    fs::create_directory(root / "d" / "into");
    if (!makeLink(kind, root / "d" / "a.txt", root / "d" / "into" / "a.txt")) continue;
    // r1 copies onto a second name of the source; r2 copies a.txt and link.txt into a folder whose
    // a.txt is again the source; r3 moves the source onto that same file.
    run("Let>CF_OVERWRITE=1\nCOP>d\\a.txt,d\\link.txt\nLet>r1=%CF_RESULT_CODE%\n"
        "COP>d\\*.txt,d\\into\nLet>r2=%CF_RESULT_CODE%\nMOV>d\\a.txt,d\\into\nLet>r3=%CF_RESULT_CODE%");
    EXPECT_EQ(var(u"r1"), u"113");  // the shell's code for "source and target are the same file"
    EXPECT_EQ(var(u"r2"), u"113");
    EXPECT_EQ(var(u"r3"), u"113");
    EXPECT_EQ(read("d/a.txt"), "precious");
  }
}

TEST_F(FileTest, ShellFailuresAreReportedInTheResultCode) {
  // Every source is missing, so the root must stay empty, and the failures must show up only in
  // CF_RESULT_CODE, never as messages.
  std::vector<const char*> scripts = {"COP>missing.txt,x.txt", "REN>missing.txt,z.txt"};
  // Some shells report success for moving or deleting a missing file.
  if (shellReportsMissingSources()) scripts.insert(scripts.end(), {"MOV>missing.txt,y.txt", "DEL>missing.txt"});
  for (const char* script : scripts) {
    run(script);
    EXPECT_NE(var(u"CF_RESULT_CODE"), u"0") << script;
  }
  EXPECT_TRUE(fs::is_empty(root));
  EXPECT_TRUE(messages().empty());
}

TEST_F(FileTest, PathsOverTheShellLimitAreRefused) {
  write("a.txt", "a");
  const std::string longName(270, 'n');
  // 270 characters exceed the limit, so both commands are refused before any change; the delete
  // path would resolve to a.txt, which is why a.txt must still be there.
  run("COP>a.txt," + longName + "\nDEL>" + longName + "\\..\\a.txt");
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_NE(messages()[0].find(u"longer than 260 characters"), ustr::npos);
  EXPECT_EQ(var(u"CF_RESULT"), u"False");
  EXPECT_EQ(var(u"CF_RESULT_CODE"), u"206");
  EXPECT_EQ(namesIn(root), (std::vector<std::string>{"a.txt"}));
}

TEST(FileCommands, ShellRequestCarriesTheSwitchesAndSplitsAtTheLastComma) {
  ScriptHarness h;
  platform::fake::FakeFileOps ops;
  h.fp.platform.fileOps = &ops;
  h.registry.add(system::fileCommandHandlers());
  // Four requests are expected: the first COP with both switches off; then CF_ANIMATE and
  // CF_OVERWRITE set showProgress and overwrite, and %src% expands to "x,y", which the split at
  // the last comma keeps whole as the source; then a plain MOV as a move; then, after MF_RENAME=1,
  // the same MOV as a rename.
  h.run("COP>a,b\nLet>CF_ANIMATE=1\nLet>CF_OVERWRITE=1\nLet>src=x,y\nCOP>%src%,z\nMOV>m,n\nLet>MF_RENAME=1\nMOV>m,n");
  ASSERT_EQ(ops.requests.size(), 4u);
  EXPECT_EQ(ops.requests[0].op, platform::ShellOp::Copy);
  EXPECT_FALSE(ops.requests[0].overwrite);
  EXPECT_FALSE(ops.requests[0].showProgress);
  EXPECT_EQ(ops.requests[1].from, u"x,y");
  EXPECT_EQ(ops.requests[1].to, u"z");
  EXPECT_TRUE(ops.requests[1].overwrite);
  EXPECT_TRUE(ops.requests[1].showProgress);
  EXPECT_EQ(ops.requests[2].op, platform::ShellOp::Move);
  EXPECT_EQ(ops.requests[3].op, platform::ShellOp::Rename);
  EXPECT_EQ(vars::resolveParam(*h.interpreter.lastContext(), u"CF_RESULT_CODE"), u"5");
}

TEST_F(FileTest, SizeDateAndTime) {
  write("f.txt", "12345");
  // The 31 seconds set here are why FTM is expected to report 30 below.
  setLocalTime("f.txt", 2024, 3, 5, 10, 15, 31);
  fs::create_directory(root / "d");
  // A wildcard that matches a single file gives that file's size, but for FTM it gives File Not
  // Found, as do missing files and a folder passed to FDT.
  run("FSZ>f.txt,s\nFDT>f.txt,d\nFTM>f.txt,t\nFSZ>f*.txt,w\n"
      "FSZ>none.txt,s2\nFDT>none.txt,d2\nFTM>none.txt,t2\nFDT>d,d3\nFTM>f*.txt,t3");
  EXPECT_EQ(var(u"s"), u"5");
  EXPECT_EQ(var(u"d"), u"20240305");
  EXPECT_EQ(var(u"t"), u"101530");  // two-second steps
  EXPECT_EQ(var(u"w"), u"5");
  for (const char16_t* v : {u"s2", u"d2", u"t2", u"d3", u"t3"}) EXPECT_EQ(var(v), u"File Not Found") << toUtf8(v);
}

TEST(FileCommands, FileNameParts) {
  struct Row {
    const char* path;
    const char16_t *name, *bare, *folder, *ext;
  } rows[] = {
      {"C:\\dir\\file.tar.gz", u"file.tar.gz", u"file.tar", u"C:\\dir", u".gz"},
      {"C:\\file.txt", u"file.txt", u"file", u"C:\\", u".txt"},
      {"dir.d\\noext", u"noext", u"noext", u"dir.d", u""},
      {"file", u"file", u"file", u"", u""},
      {"C:x.ini", u"x.ini", u"x", u"C:", u".ini"},
  };
  // Each row gets a fresh harness, so variables left by one path cannot satisfy the next row's
  // checks.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    ScriptHarness h;
    h.registry.add(system::fileCommandHandlers());
    const std::string p = r.path;
    // EFN with a third parameter of 1 drops only the text from the last dot, so file.tar.gz
    // becomes file.tar; a drive-relative path such as C:x.ini gives the folder "C:".
    h.run("EFN>" + p + ",a\nEFN>" + p + ",b,1\nEFP>" + p + ",c\nEFE>" + p + ",d");
    auto v = [&](uview n) { return vars::resolveParam(*h.interpreter.lastContext(), n); };
    EXPECT_EQ(v(u"a"), r.name);
    EXPECT_EQ(v(u"b"), r.bare);
    EXPECT_EQ(v(u"c"), r.folder);
    EXPECT_EQ(v(u"d"), r.ext);
  }
}
