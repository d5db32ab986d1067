/*
 * Drives compileScript and startProgram against a fake platform whose file map is keyed by
 * upper-case full paths. Each test starts from a runtime image at C:\TOOLS\CORVEX.EXE that already
 * carries a guid block, and a script in C:\WORK. Compiling copies that image and appends named
 * blocks. The tests check the blocks' order and content, the dialogs shown, the files written or
 * removed, the packer command and the icon checks. The start tests put blocks into the runtime
 * image itself or pass a script on the command line, and check the console output and the exit
 * code.
 */
#include <gtest/gtest.h>

#include "host/ExeMod.h"
#include "host/compile_mode.h"
#include "host/option_block.h"
#include "host/script_cipher.h"
#include "host/startup.h"
#include "host/main_form.h"
#include "platform/fake/fake_platform.h"

using namespace cx;
using namespace cx::host;

namespace {

struct CompileFixture : ::testing::Test {
  platform::fake::FakePlatform fp;
  std::string runtime;

  void SetUp() override {
    runtime = "MZruntime";
    appendBlock(runtime, "guid", "{GUID}");
    fp.files.files[u"C:\\TOOLS\\CORVEX.EXE"] = runtime;
    fp.files.files[u"C:\\WORK\\A.SCP"] = "SOWriteLn>hi\r\nExit>4\r\n";
  }

  // The raw line joins the arguments with blanks and has no program name, while the argument list
  // gets the program path in front. The option parsing is given both.
  bool compile(std::vector<ustr> args) {
    ustr line;
    for (auto& a : args) line += (line.empty() ? u"" : u" ") + a;
    args.insert(args.begin(), u"C:\\tools\\corvex.exe");
    return compileScript(fp.platform, compileOptionsFromArgs(args, line, u"C:\\tools\\corvex.exe"));
  }

  // Block names in the order they appear.
  static std::vector<std::string> blockOrder(const std::string& image) {
    // Finds each open marker and reads upper-case letters and digits as the block's name. Content
    // that follows a name directly with such characters is read into the name, so known prefixes
    // fold it back, for example SCRIPT1 followed by digits. Jumping to the close marker skips the
    // content, so a marker-like text inside a block is not counted.
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = image.find("SO!#", at)) != std::string::npos) {
      at += 4;
      size_t end = at;
      while (end < image.size() && ((image[end] >= 'A' && image[end] <= 'Z') || (image[end] >= '0' && image[end] <= '9'))) ++end;
      std::string name = image.substr(at, end - at);
      for (const char* known : {"GUID", "SCRIPT1", "COMMANDLINE", "CDT"})
        if (name.rfind(known, 0) == 0) name = known;
      names.push_back(name);
      at = image.find("EO!#" + name, at);
    }
    return names;
  }
};

}  // namespace

TEST_F(CompileFixture, WritesTheBlocksInOrder) {
  // The text after -OPTS: runs to the end of the line, so /B=two and words become one option text.
  // -QUIET suppresses every dialog.
  ASSERT_TRUE(compile({u"-COMPILE", u"a.scp", u"out.exe", u"-QUIET", u"-OPTS:/A=1", u"/B=two", u"words"}));
  const std::string& out = fp.files.files[u"C:\\WORK\\OUT.EXE"];
  EXPECT_EQ(blockOrder(out), (std::vector<std::string>{"GUID", "SCRIPT1", "COMMANDLINE", "CDT"}));
  // The output starts with the runtime image unchanged. The stored script is deciphered by
  // applying the same cipher again.
  EXPECT_EQ(out.rfind(runtime, 0), 0u);
  EXPECT_EQ(cipherStoredScript(*findBlock(out, kBlockScript)), "SOWriteLn>hi\r\nExit>4\r\n");
  EXPECT_EQ(decodeOptionBlock(*findBlock(out, kBlockCommandLine)), u"/A=1 /B=two words");
  EXPECT_EQ(*findBlock(out, kBlockCompileDate), "20251209");
  EXPECT_TRUE(fp.dialogs.shown.empty());
  EXPECT_FALSE(fp.dialogs.busy);
}

TEST_F(CompileFixture, WithoutOptionsThereIsNoOptionBlockAndSuccessIsShown) {
  // Without -OPTS no COMMANDLINE block is written. Without -QUIET one dialog reports the
  // destination as the user wrote it.
  ASSERT_TRUE(compile({u"-COMPILE", u"C:\\work\\a.scp", u"C:\\work\\b.exe"}));
  EXPECT_EQ(blockOrder(fp.files.files[u"C:\\WORK\\B.EXE"]), (std::vector<std::string>{"GUID", "SCRIPT1", "CDT"}));
  ASSERT_EQ(fp.dialogs.shown.size(), 1u);
  EXPECT_EQ(fp.dialogs.shown[0].text, u"Created: C:\\work\\b.exe");
}

TEST_F(CompileFixture, RelativeDestinationIsResolvedBeforeTheDirectoryChanges) {
  // Saving makes the runtime's folder current; the destination must stay where the user named it.
  ASSERT_TRUE(compile({u"-COMPILE", u"a.scp", u"rel.exe", u"-QUIET"}));
  EXPECT_EQ(fp.files.files.count(u"C:\\WORK\\REL.EXE"), 1u);
  EXPECT_EQ(fp.files.files.count(u"C:\\TOOLS\\REL.EXE"), 0u);
}

TEST_F(CompileFixture, OptionTextAndIconPath) {
  auto r = optionsFromCommandLine(u"x -COMPILE a b -OPTS:/x=1 -ICON:C:\\a.ico");
  EXPECT_TRUE(r.hasOpts);
  // The options end where -ICON: begins, so they keep the blank before it.
  EXPECT_EQ(r.options, u"/x=1 ");
  EXPECT_EQ(r.iconPath, u"C:\\a.ico");
  EXPECT_FALSE(optionsFromCommandLine(u"-COMPILE a b -QUIET").hasOpts);
  // One quoted argument: its closing quote is not part of the options or the icon path.
  auto q = optionsFromCommandLine(u"x -COMPILE a b \"-OPTS:/A=1 /B=two words\"");
  EXPECT_EQ(q.options, u"/A=1 /B=two words");
  auto qi = optionsFromCommandLine(u"x -COMPILE a b \"-OPTS:/A=5 -ICON:my icon.ico\"");
  EXPECT_EQ(qi.options, u"/A=5 ");
  EXPECT_EQ(qi.iconPath, u"my icon.ico");
  EXPECT_EQ(optionsFromCommandLine(u"-OPTS:/x=1 -ICON:\"C:\\My Icons\\a.ico\"").iconPath, u"C:\\My Icons\\a.ico");
}

TEST_F(CompileFixture, BadInputShowsItsMessageAndWritesNothing) {
  struct Row {
    std::vector<ustr> args;
    const char16_t* message;  // nullptr: no message
  } rows[] = {
      {{u"-COMPILE", u"a.scp", u"C:\\nowhere\\x.exe", u"-QUIET"}, u"Error: Destination Folder Does Not Exist."},
      {{u"-COMPILE", u"missing.scp", u"x.exe"}, u"Error: missing.scp does not exist."},
      {{u"-COMPILE", u"missing.scp", u"x.exe", u"-QUIET"}, nullptr},
  };
  // The unchanged file count shows nothing was written. -QUIET hides the missing-script message,
  // but compile still fails.
  for (const auto& r : rows) {
    SCOPED_TRACE(toUtf8(r.args[1] + u" " + r.args[2]));
    fp.dialogs.shown.clear();
    size_t before = fp.files.files.size();
    EXPECT_FALSE(compile(r.args));
    EXPECT_EQ(fp.files.files.size(), before);
    if (r.message) {
      ASSERT_EQ(fp.dialogs.shown.size(), 1u);
      EXPECT_EQ(fp.dialogs.shown[0].text, r.message);
    } else {
      EXPECT_TRUE(fp.dialogs.shown.empty());
    }
  }
}

TEST_F(CompileFixture, DelRemovesTheScriptAndThePackerIsQuoted) {
  fp.files.files[u"C:\\TOOLS\\UPX.EXE"] = "MZ";
  // -DEL removes the source script. A packer found beside the runtime is started with both paths
  // quoted, in the case the user gave them, while the file map keys are upper case.
  ASSERT_TRUE(compile({u"-COMPILE", u"a.scp", u"out.exe", u"-QUIET", u"-DEL"}));
  EXPECT_EQ(fp.files.files.count(u"C:\\WORK\\A.SCP"), 0u);
  ASSERT_EQ(fp.programs.started.size(), 1u);
  EXPECT_EQ(fp.programs.started[0], u"\"C:\\tools\\upx.exe\" -9 -qqq --force \"C:\\work\\out.exe\"");
}

namespace {
// Builds a test icon of total bytes. It writes the count at byte 4, and for each 16-byte entry
// from byte 6 it writes the image size at +8 and the data offset at +12, little-endian. Every
// entry points just past the directory. With count 1 that is 6+16 = 22, so iconFile(1, 40, 62)
// ends exactly at its image.
std::string iconFile(uint16_t count, uint32_t imageSize, size_t total) {
  std::string f(total, '\0');
  f[2] = 1;
  f[4] = char(count & 0xFF);
  for (uint16_t i = 0; i < count; ++i) {
    size_t at = 6 + 16u * i;
    uint32_t off = uint32_t(6 + 16u * count);
    for (int k = 0; k < 4; ++k) f[at + 8 + k] = char((imageSize >> (8 * k)) & 0xFF);
    for (int k = 0; k < 4; ++k) f[at + 12 + k] = char((off >> (8 * k)) & 0xFF);
  }
  return f;
}
}  // namespace

TEST_F(CompileFixture, IconIsCheckedAndTheBlocksSurviveTheReplacement) {
  // The resource update rewrites the file without its appended blocks, as the system does.
  fp.resources.onReplace = [&](uview exe) {
    auto& f = fp.files.files[upperAscii(exe)];
    f = f.substr(0, f.find("SO!#GUID"));
  };
  struct Row {
    const char* what;
    std::string icon;
    std::vector<ustr> messages;
    bool replaced;
  } rows[] = {
      {"valid", iconFile(1, 40, 6 + 16 + 40), {}, true},
      {"too large but valid", iconFile(1, 40, 2 * 1048576), {u"Icon file is too large"}, true},
      {"image past the end", iconFile(1, 400, 6 + 16 + 40), {u"Icon file is invalid"}, false},
      {"an executable", "MZ" + std::string(30, '\0'), {u"Icon file is invalid"}, false},
      {"too short", "abc", {u"Icon file is invalid"}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fp.dialogs.shown.clear();
    fp.resources.replaced.clear();
    // Each save makes the runtime folder current, so every row starts again from C:\work.
    fp.files.cwd = u"C:\\work";
    fp.files.files[u"C:\\WORK\\I.ICO"] = r.icon;
    // The icon is named relative to the folder the user was in, like the script and the destination.
    ASSERT_TRUE(compile({u"-COMPILE", u"a.scp", u"out.exe", u"-QUIET", u"-OPTS:/x=1", u"-ICON:i.ico"}));
    std::vector<ustr> shown;
    for (auto& s : fp.dialogs.shown) shown.push_back(s.text);
    EXPECT_EQ(shown, r.messages);
    EXPECT_EQ(fp.resources.replaced.size(), r.replaced ? 1u : 0u);
    const std::string& out = fp.files.files[u"C:\\WORK\\OUT.EXE"];
    EXPECT_EQ(blockOrder(out), (std::vector<std::string>{"GUID", "SCRIPT1", "COMMANDLINE", "CDT"}));
    EXPECT_EQ(decodeOptionBlock(*findBlock(out, kBlockCommandLine)), u"/x=1 ");
  }
}

namespace {
// A main form without a window: it records the setup and the calls startProgram makes so the test
// can check them.
struct NoForm : MainForm {
  void setup(const MainFormSetup& s) override { given = s; }
  void hide() override { ++hides; }
  void hideOnActivate() override { onActivate = true; }
  void startTrayAnimation() override { animating = true; }
  uint32_t idleTicks(int) override { return 0; }
  void shutdown() override {}
  MainFormSetup given;
  bool animating = false;
  int hides = 0;
  bool onActivate = false;
};
}  // namespace

TEST_F(CompileFixture, StartRoutineRunsTheStoredScriptWithItsOptions) {
  std::string exe = runtime;
  // The runtime image itself carries the script and the options, so startProgram runs them in
  // place of compiling. Exit>%A% makes the return value 1.
  appendBlock(exe, "script1", cipherStoredScript("SOWrite>%A%,%B%,%MACRO_PARMS%\r\nExit>%A%"));
  appendBlock(exe, "commandline", encodeOptionBlock(u"/A=1 /B=two words -NOSTOPKEY -HIDE"));
  appendBlock(exe, "cdt", "20250101");
  fp.files.files[u"C:\\TOOLS\\CORVEX.EXE"] = exe;
  NoForm form;
  EXPECT_EQ(startProgram(fp.platform, form), 1);
  // MACRO_PARMS comes out without the leading slash and without the -NOSTOPKEY and -HIDE switches.
  EXPECT_EQ(fp.console.out, u"1,two words,A=1 /B=two words");
  EXPECT_TRUE(form.onActivate);
  // -NOSTOPKEY in the options: no hot keys, and the tray hint is the product name.
  EXPECT_FALSE(form.given.hotKeys);
  EXPECT_TRUE(form.given.trayIcon);
  EXPECT_EQ(form.given.trayHint, u"Tarvane");
  EXPECT_TRUE(form.animating);
}

TEST_F(CompileFixture, StartRoutineRunsAScriptFileNamedOnTheCommandLine) {
  // /X=7 sets X. SCRIPT_NAME is the file name without its extension, and Exit>%X% returns 7.
  fp.process.args = {u"C:\\tools\\corvex.exe", u"a.scp", u"/X=7"};
  fp.files.files[u"C:\\WORK\\A.SCP"] = "SOWrite>%X%|%SCRIPT_NAME%\r\nExit>%X%";
  NoForm form;
  EXPECT_EQ(startProgram(fp.platform, form), 7);
  EXPECT_EQ(fp.console.out, u"7|a");
}

TEST_F(CompileFixture, StartRoutineWithNothingToDoEndsSilently) {
  NoForm form;
  // Without arguments the start returns 0 and shows no dialog. A named script that does not exist
  // also gives 0.
  EXPECT_EQ(startProgram(fp.platform, form), 0);
  EXPECT_TRUE(fp.dialogs.shown.empty());
  fp.process.args = {u"C:\\tools\\corvex.exe", u"nothing.scp"};
  EXPECT_EQ(startProgram(fp.platform, form), 0);
}
