// Mouse and screen commands against a fake desktop: the input they send, the pixels they read.
#include "host/host_events.h"
#include "platform/registry.h"
#include "tests/unit/script_harness.h"

namespace cx::test {
namespace {

using platform::Rect;

// Only the mouse setting is ever read here.
class SwapRegistry : public platform::Registry {
 public:
  std::optional<ustr> swap;  // SwapMouseButtons, or missing
  bool supported() override { return true; }
  // Answers only the SwapMouseButtons value under Control Panel\Mouse, as a string, and only while
  // swap is set; any other path or name, or an unset swap, gives nullopt, so the code under test
  // finds the value missing.
  std::optional<platform::RegValue> readValue(platform::RegRoot, uview path, uview name, bool) override {
    if (path != u"Control Panel\\Mouse" || name != u"SwapMouseButtons" || !swap) return std::nullopt;
    platform::RegValue v;
    v.type = platform::RegType::String;
    v.text = *swap;
    return v;
  }
  // Every write, delete and listing fails or returns nothing, so a command that tries to change or
  // enumerate the registry sees a failure, never a change.
  bool writeString(platform::RegRoot, uview, uview, uview, bool) override { return false; }
  bool writeDword(platform::RegRoot, uview, uview, uint32_t, bool) override { return false; }
  bool deleteKeyTree(platform::RegRoot, uview, bool) override { return false; }
  bool deleteValue(platform::RegRoot, uview, uview, bool) override { return false; }
  std::optional<std::vector<ustr>> subkeyNames(platform::RegRoot, uview, bool) override { return std::nullopt; }
  std::optional<std::vector<ustr>> valueNames(platform::RegRoot, uview, bool) override { return std::nullopt; }
};

// Applies errorText to each shown message, so a whole list of messages can be compared in one
// assertion.
std::vector<ustr> errorTexts(const std::vector<ustr>& shown) {
  std::vector<ustr> out;
  for (const ustr& s : shown) out.push_back(errorText(s));
  return out;
}

// Installs the SwapRegistry and two windows: "Editor" at (300,200)-(700,500), which is the
// foreground window, and the "Apply" button inside it at (400,300)-(481,331).
struct MouseHarness : ScriptHarness {
  SwapRegistry registry;
  MouseHarness() {
    fp.platform.registry = &registry;
    fp.windows.windows = {{1, 0, u"Editor", u"X", true, Rect{300, 200, 700, 500}},
                          {2, 1, u"  Apply ", u"Button", true, Rect{400, 300, 481, 331}}};
    fp.windows.foregroundWindow = 1;
  }
  // Returns the console output as UTF-8, so it can be compared with narrow literals.
  std::string out(std::string_view script) { return toUtf8(run(script)); }
  // The fake's ordered log of the input and window actions that commands send.
  std::vector<ustr>& actions() { return fp.windows.actions; }
};

TEST(Mouse, MovesAreScaledForTheInputQueueThenExact) {
  MouseHarness h;
  // On the 1280x1024 fake screen, x 100 becomes 100*65536/1280 = 5120 and y 200 becomes
  // 200*65536/1024 = 12800. The relative move lands at the Editor's corner plus 10, (310,210),
  // which scales to 15872 and 13440.
  h.out("MouseMove>100,200\nMouseMoveRel>10,10\n");
  // Scaled so that n * extent / 65536 gives the pixel back; relative to the foreground window.
  EXPECT_EQ(h.actions(),
            (std::vector<ustr>{u"absolute 5120 12800", u"cursor 100 200", u"absolute 15872 13440", u"cursor 310 210"}));
  EXPECT_TRUE(h.messages().empty());
}

TEST(Mouse, InvalidMoves) {
  // A non-number, a missing coordinate and an extra one; MouseMoveRel reports with the same
  // MouseMove text.
  for (const char* line : {"MouseMove>a,5", "MouseMoveRel>1,", "MouseMove>1,2,3"}) {
    SCOPED_TRACE(line);
    MouseHarness h;
    h.out(line);
    // A rejected line sends no move and shows exactly one message.
    EXPECT_TRUE(h.actions().empty());
    ASSERT_EQ(h.messages().size(), 1u);
    EXPECT_EQ(errorText(h.messages()[0]), u"Invalid Numeric Value for MouseMove command.");
  }
}

TEST(Mouse, ClicksFollowTheSwapSettingButTransitionsDoNot) {
  struct Row {
    std::optional<ustr> swap;
    const char* script;
    std::vector<ustr> buttons;
  } rows[] = {
      {std::nullopt, "LClick\nRClick", {u"LeftDown", u"LeftUp", u"RightDown", u"RightUp"}},
      {u"0", "LClick", {u"LeftDown", u"LeftUp"}},
      {u"1", "LClick\nRClick", {u"RightDown", u"RightUp", u"LeftDown", u"LeftUp"}},
      {u"1", "LDown\nLUp\nRDown\nRUp", {u"LeftDown", u"LeftUp", u"RightDown", u"RightUp"}},
      {u"1", "MClick\nMDblClick", {u"MiddleDown", u"MiddleUp", u"MiddleDown", u"MiddleUp", u"MiddleDown", u"MiddleUp"}},
      {std::nullopt, "LDblClick", {u"LeftDown", u"LeftUp", u"LeftDown", u"LeftUp"}},
      {u"1", "RDblClick", {u"LeftDown", u"LeftUp", u"LeftDown", u"LeftUp"}},
  };
  // Rows: a missing value or "0" keeps the buttons as named. "1" swaps LClick and RClick, so
  // RDblClick becomes two left clicks. LDown, LUp, RDown and RUp are never swapped, and neither is
  // the middle button; MClick plus MDblClick give three middle pairs.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.script);
    // Each row gets a fresh harness, so its swap value applies to that row alone.
    MouseHarness h;
    h.registry.swap = r.swap;
    h.out(r.script);
    std::vector<ustr> expected;
    // The fake logs each button transition as "button " followed by its name.
    for (const ustr& b : r.buttons) expected.push_back(u"button " + b);
    EXPECT_EQ(h.actions(), expected);
  }
}

TEST(Mouse, CursorCaretAndHover) {
  MouseHarness h;
  h.fp.windows.cursor = platform::Point{12, 34};
  h.fp.windows.shape = 1;
  h.fp.windows.caret = platform::Point{350, 260};
  // Shape 1 reads as crIBEAM. A caret at (350,260) reads as it is with flag 0; with flag 1 it
  // reads relative to the Editor's corner: 350-300 = 50 and 260-200 = 60.
  EXPECT_EQ(h.out("GetCursorPos>x,y,s\nSOWriteLn>%x% %y% %s%\nGetCaretPos>cx,cy,0\nSOWriteLn>%cx% %cy%\n"
                  "GetCaretPos>cx,cy,1\nSOWriteLn>%cx% %cy%\n"),
            "12 34 crIBEAM\r\n350 260\r\n50 60\r\n");
  h.fp.console.out.clear();
  // Shape -1 gives "Unknown Cursor", and a missing caret sets both variables to NO_CARET.
  h.fp.windows.shape = -1;
  h.fp.windows.caret.reset();
  EXPECT_EQ(h.out("GetCursorPos>x,y,s\nSOWriteLn>%s%\nGetCaretPos>cx,cy,0\nSOWriteLn>%cx% %cy%\n"),
            "Unknown Cursor\r\nNO_CARET NO_CARET\r\n");
  h.fp.console.out.clear();
  // Having no shape at all gives "crUnknown", which differs from the -1 case.
  h.fp.windows.shape.reset();
  EXPECT_EQ(h.out("GetCursorPos>x,y,s\nSOWriteLn>%s%\n"), "crUnknown\r\n");
  h.fp.windows.cursor.reset();  // no wake nudge in the next run
  h.actions().clear();
  // The button's centre is (400+481)/2 = 440 by (300+331)/2 = 315, rounded down. The second line
  // names a missing control and adds no action.
  h.out("MouseOver>Editor,Apply\nMouseOver>Editor,Missing\n");
  EXPECT_EQ(h.actions(), (std::vector<ustr>{u"relative 440 315", u"cursor 440 315"}));
}

struct ScreenHarness : MouseHarness {
  ScreenHarness() {
    // From x 100 on every pixel is white; left of it the value is x + 256*y, so (3,2) reads 3 +
    // 512 = 515. Points off the 1280-wide screen read -1.
    fp.windows.pixel = [](int x, int y) -> uint32_t { return x >= 100 ? 0xFFFFFF : uint32_t(x + 256 * y); };
  }
};

TEST(Screen, PixelsAndChecksums) {
  struct Row {
    const char* line;
    const char* value;
  } rows[] = {
      {"GetPixelColor>3,2,v", "515"},
      {"GetPixelColor>-1,0,v", "-1"},
      {"GetPixelColor>1280,0,v", "-1"},
      {"GetRectCheckSum>100,0,100,0,v", "16777"},  // 16777215 / 1000, to the nearest
      {"GetRectCheckSum>100,0,100,1,v", "50332"},  // (16777215 * 1 + 16777215 * 2) / 1000
      {"GetRectCheckSum>5,5,4,5,v", "0"},          // an empty range
      // 129 white pixels in a column: the last product passes 2^31 and wraps to a negative value, as
      // the sum of int32(16777215 * i) for i = 1..129 does (without the wrap: 140676948).
      {"GetRectCheckSum>100,0,100,128,v", "136381980"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    ScreenHarness h;
    EXPECT_EQ(h.out(std::string(r.line) + "\nSOWriteLn>%v%"), std::string(r.value) + "\r\n");
    EXPECT_LE(h.fp.windows.grabs, 1);  // one copy of the area, never a read per pixel
    EXPECT_TRUE(h.messages().empty());
  }
}

TEST(Screen, ChecksumOutsideTheScreenIsAnError) {
  // The rectangle runs to x 1290, past the screen's 1280, so v keeps "none" and nothing is
  // grabbed.
  ScreenHarness h;
  EXPECT_EQ(h.out("Let>v=none\nGetRectCheckSum>1270,0,1290,10,v\nSOWriteLn>%v%"), "none\r\n");
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_EQ(errorText(h.messages()[0]), u"Rectangle 1270,0,1290,10 reaches outside the screen.");
  EXPECT_EQ(h.fp.windows.grabs, 0);
}

TEST(Screen, WaitsOnPixelsRectanglesAndTheCursor) {
  ScreenHarness h;
  int pumps = 0;
  uint32_t colour = 0;
  h.fp.windows.pixel = [&](int, int) { return colour; };
  // The colour becomes 255 on the fifth pump, so the first wait ends TRUE; the second waits for
  // 99, which never appears, and ends FALSE.
  h.fp.pump.onPump = [&] {
    if (++pumps == 5) colour = 255;
  };
  EXPECT_EQ(h.out("WaitPixelColor>255,10,10,0\nSOWriteLn>%WPC_RESULT%\nWaitPixelColor>99,10,10,1\n"
                  "SOWriteLn>%WPC_RESULT%\n"),
            "TRUE\r\nFALSE\r\n");
  h.fp.console.out.clear();
  pumps = 0;
  // onPump still turns the colour from 7 to 255 on the fifth pump, which the first rectangle wait
  // sees as a change; after that the area stays 255, so the second wait ends FALSE.
  colour = 7;
  EXPECT_EQ(h.out("WaitRectChanged>0,0,3,3,0\nSOWriteLn>%WRC_RESULT%\nWaitRectChanged>0,0,3,3,1\n"
                  "SOWriteLn>%WRC_RESULT%\n"),
            "TRUE\r\nFALSE\r\n");
  h.fp.console.out.clear();
  uint64_t probe = 0;  // no cursor at first: a probe of 0 is never a change
  h.fp.windows.probe = [&] { return probe; };
  pumps = 0;
  // Setting the probe to 0 on pump 3 leaves it unchanged; 77 on pump 6 is the change that ends the
  // first wait TRUE. Nothing changes after that, so the 0.5 wait ends FALSE.
  h.fp.pump.onPump = [&] {
    if (++pumps == 3) probe = 0;
    if (pumps == 6) probe = 77;
  };
  EXPECT_EQ(h.out("WaitCursorChanged>0\nSOWriteLn>%WCC_RESULT%\nWaitCursorChanged>0.5\nSOWriteLn>%WCC_RESULT%\n"),
            "TRUE\r\nFALSE\r\n");
}

// The extension alone picks the trailing format code, with case ignored: png 2, jpg 1, bmp 0. Any
// other extension gives result 1 and an empty name gives 3, with nothing captured. A bare name is
// placed in C:\work.
TEST(Screen, CaptureResultsAndFileTypeByExtension) {
  struct Row {
    const char* file;
    const char* result;
    const char* action;  // nullptr: nothing captured
  } rows[] = {
      {"C:\\work\\shot.png", "0", "capture+clipboard 0 0 10 20 C:\\work\\shot.png 2"},
      {"shot.JPG", "0", "capture+clipboard 0 0 10 20 C:\\work\\shot.JPG 1"},
      {"C:\\work\\shot.bmp", "0", "capture+clipboard 0 0 10 20 C:\\work\\shot.bmp 0"},
      {"C:\\work\\shot.gif", "1", nullptr},
      {"C:\\x.png\\shot.gif", "1", nullptr},  // the folder's name does not choose the type
      {"C:\\work\\shot.bmp.txt", "1", nullptr},
      {"", "3", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    ScreenHarness h;
    EXPECT_EQ(h.out(std::string("ScreenCapture>0,0,10,20,") + r.file + "\nSOWriteLn>%SCREENCAP_RESULT%"),
              std::string(r.result) + "\r\n");
    EXPECT_EQ(h.actions(), r.action ? std::vector<ustr>{U(r.action)} : std::vector<ustr>{});
  }
  ScreenHarness h;
  // A failed capture gives result 2, and with SCREENCAP_CLIPBOARD=0 the logged action has no
  // "+clipboard".
  h.fp.windows.captureOk = false;
  EXPECT_EQ(h.out("Let>SCREENCAP_CLIPBOARD=0\nScreenCapture>0,0,10,20,C:\\a.png\nSOWriteLn>%SCREENCAP_RESULT%"),
            "2\r\n");
  EXPECT_EQ(h.actions(), std::vector<ustr>{u"capture 0 0 10 20 C:\\a.png 2"});
}

TEST(Screen, ResolutionAndNoDesktop) {
  ScreenHarness h;
  // This is the same extent the mouse scaling above divides by.
  EXPECT_EQ(h.out("GetScreenRes>w,h\nSOWriteLn>%w%x%h%"), "1280x1024\r\n");
  // Without a desktop each acting command reports once and goes on.
  ScriptHarness n;
  n.fp.windows.desktop = false;
  EXPECT_EQ(toUtf8(n.run("MouseMove>1,2\nLClick\nGetPixelColor>1,1,c\nScreenCapture>0,0,1,1,a.png\nSOWriteLn>end")),
            "end\r\n");
  EXPECT_EQ(errorTexts(n.messages()), (std::vector<ustr>{u"The mouse is not supported on this platform",
                                                         u"The mouse is not supported on this platform",
                                                         u"Reading the screen is not supported on this platform",
                                                         u"Reading the screen is not supported on this platform"}));
}

}  // namespace
}  // namespace cx::test

namespace cx::test {
namespace {

// Each form method does nothing and idleTicks reports 0, so the HostController can drive a run
// without a real window.
struct QuietForm : host::MainForm {
  void setup(const host::MainFormSetup&) override {}
  void hide() override {}
  void hideOnActivate() override {}
  void startTrayAnimation() override {}
  uint32_t idleTicks(int) override { return 0; }
  void shutdown() override {}
};

TEST(DesktopWake, ScreenSaverIsKeptOffForTheRunAndRestoredAfterIt) {
  ScriptHarness h;
  QuietForm form;
  host::HostController host(h.rt, form);
  h.rt.host = &host;
  // A visible window of the screen-saver class makes the run show it, nudge the cursor to (90,110)
  // and back to (100,100), and switch the screen saver off until the run ends.
  h.fp.windows.windows = {{3, 0, u"", u"WindowsScreenSaverClass", true, Rect{}}};
  h.fp.windows.cursor = platform::Point{100, 100};
  h.fp.windows.screenSaver = true;
  // Checked on every tick of the run: the screen saver must stay off the whole time.
  h.fp.pump.onTick = [&] { EXPECT_EQ(h.fp.windows.screenSaver, false); };
  h.run("Let>a=1\n");
  EXPECT_EQ(h.fp.windows.actions,
            (std::vector<ustr>{u"show 3 2", u"cursor 90 110", u"cursor 100 100", u"screensaver 0", u"screensaver 1"}));
  // A script that cannot be loaded restores it too.
  h.fp.windows.actions.clear();
  // A file run of a path the fake does not hold, so loading fails.
  interp::RunRequest req;
  req.source = interp::RunRequest::Source::File;
  req.path = u"C:\\work\\missing.scp";
  req.topLevel = true;
  h.interpreter.run(req);
  EXPECT_EQ(h.fp.windows.actions.back(), u"screensaver 1");
  EXPECT_EQ(h.fp.windows.screenSaver, true);
  // A Macro> inside the run does not switch it back on before the outer run ends.
  h.fp.windows.actions.clear();
  h.fp.files.writeAll(u"C:\\work\\inner.scp", "Let>b=2\r\n");
  h.fp.pump.onTick = nullptr;
  h.run("Macro>C:\\work\\inner.scp\nLet>c=3\n");
  EXPECT_EQ(h.fp.windows.actions.back(), u"screensaver 1");
  // Exactly one restore: the inner Macro> run leaves the screen saver off, and only the outer run
  // switches it back on.
  EXPECT_EQ(std::count(h.fp.windows.actions.begin(), h.fp.windows.actions.end(), u"screensaver 1"), 1);
}

}  // namespace
}  // namespace cx::test
