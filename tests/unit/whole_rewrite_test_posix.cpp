// Commands that rewrite a whole file never leave a partial file: a write that fails half-way (here a
// file-size limit standing in for a full disk) leaves the old contents; a link stays a link and the
// file keeps its permissions.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "file_shell_probe.h"
#include "file_test_support.h"
#include "system/settings_handlers.h"

namespace cx::test {
namespace {

// Writes beyond the limit fail as on a full disk; the limit is lifted again at the end of the scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit l = old_;
    l.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  sighandler_t oldHandler_;
};

class WholeRewrite : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    h.registry.add(system::iniHandlers());
    std::string ini = "[s]\r\n";
    for (int i = 0; i < 1500; ++i) ini += "key" + std::to_string(i) + "=value" + std::to_string(i) + "\r\n";
    write("t.ini", ini);
    original = ini;
  }
  std::string original;
};

TEST_F(WholeRewrite, AFailedIniWriteLeavesTheFileWhole) {
  {
    FileSizeLimit limit(original.size() + 100);
    run("Let>IGNOREERRORS=1\nEditIniFile>t.ini,s,key700," + std::string(5000, 'x') + "\nSOWrite>%LAST_ERROR%");
  }
  EXPECT_NE(h.fp.console.out.find(u"cannot be written: There is not enough space on the disk."), ustr::npos)
      << toUtf8(h.fp.console.out);
  EXPECT_EQ(read("t.ini"), original);
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);  // no temporary left
}

TEST_F(WholeRewrite, AFailedJoinLeavesTheOutputWhole) {
  write("b.txt", std::string(4000, 'b'));
  {
    FileSizeLimit limit(original.size() + 100);
    run("Let>IGNOREERRORS=1\nAppendFile>t.ini,b.txt,t.ini,r\nSOWrite>%r%");
  }
  EXPECT_EQ(h.fp.console.out, u"-1");
  EXPECT_EQ(read("t.ini"), original);
}

TEST_F(WholeRewrite, ALinkStaysALinkAndTheFileKeepsItsPermissions) {
  ::chmod((root / "t.ini").c_str(), 0640);
  ASSERT_TRUE(makeLink(LinkKind::FileSymlink, root / "t.ini", root / "link.ini"));
  run("EditIniFile>link.ini,s,key3,new");
  EXPECT_TRUE(fs::is_symlink(root / "link.ini"));
  EXPECT_NE(read("t.ini").find("key3=new\r\n"), std::string::npos);
  struct stat st {};
  ::stat((root / "t.ini").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(messages().empty());
}

// A device or a pipe is not read as a text file: reading one would never end.
TEST_F(FileTest, APipeIsNotReadAsAFile) {
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
  run("Let>IGNOREERRORS=1\nReadLn>pipe,1,line\nReadFile>pipe,all\nSOWrite>%line%|%LAST_ERROR%");
  EXPECT_EQ(h.fp.console.out,
            u"##ERR## - Code : 1|Error reading file: The file is a device or a pipe and cannot be read as text.");
}

}  // namespace
}  // namespace cx::test
