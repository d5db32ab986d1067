// The window-parameter protocol and the window commands against a fake desktop.
#include "interp/run_context.h"
#include "tests/unit/script_harness.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::test {
namespace {

using platform::Rect;
using Window = platform::fake::FakeWindows::Window;

// A desktop with every case the matching modes tell apart: a titled top-level window with a visible and
// a hidden child, two same-titled windows, a hidden window whose title another visible window shares,
// and a taskbar thumbnail that must never match.
std::vector<Window> desktop() {
  return {
      {1, 0, u"Untitled - Editor", u"EditorFrame", true, Rect{300, 200, 700, 500}},
      {2, 1, u"Save", u"Button", true, Rect{310, 450, 390, 480}},
      {3, 1, u"Hidden Child", u"Static", false, Rect{}},
      {4, 0, u"Report", u"Viewer", false, Rect{}},
      {5, 0, u"Twin", u"TwinClass", true, Rect{10, 20, 110, 220}},
      {6, 0, u"Twin", u"TwinClass", true, Rect{50, 60, 150, 160}},
      {7, 0, u"Report", u"Viewer", true, Rect{0, 0, 640, 480}},
      {8, 0, u"Report - Monthly", u"Viewer", true, Rect{}},
      {9, 0, u"", u"Shell_TrayWnd", true, Rect{}},
      {10, 0, u"Thumb", u"ThumbnailClass", true, Rect{}, 9},
  };
}

struct DesktopHarness : ScriptHarness {
  DesktopHarness() { fp.windows.windows = desktop(); }
  std::string out(std::string_view script) { return toUtf8(run(script)); }
};

// The handle GetWindowHandle finds for a text under a mode ("-" when none).
TEST(WindowMatch, TitleModesOnSameTitledHiddenAndChildWindows) {
  struct Row {
    const char* settings;
    const char* text;
    const char* handle;
  } rows[] = {
      {"", "Untitled - Editor", "1"},
      {"", "untitled - editor", "1"},  // the top-level shortcut ignores letter case
      {"", "Editor*", "1"},            // contains, case ignored
      {"", "dito*", "1"},
      {"", "Editor", "-"},  // a part of the title needs the star
      {"", "Save", "2"},    // mode 1 reaches child windows
      {"", "save", "-"},    // ... with exact case only
      {"", "Hidden Child", "3"},
      {"", "Twin", "5"},                         // same-titled: the first in enumeration order
      {"", "Thum*", "-"},                        // taskbar thumbnails are never candidates
      {"Let>WF_TYPE=0\n", "Save", "-"},          // top-level windows only
      {"Let>WF_TYPE=0\n", "Report", "4"},        // hidden windows count
      {"Let>WF_TYPE=2\n", "Hidden Child", "-"},  // visible windows only
      {"Let>WF_TYPE=2\n", "Save", "2"},
      // A hidden window with the exact title must not hide a visible window that matches.
      {"Let>WF_TYPE=2\n", "Report", "7"},
      {"Let>WF_TYPE=2\n", "Report*", "7"},
      {"Let>WF_TYPE=3\n", "Save", "2"},  // children only
      {"Let>WIN_REGEX=1\n", "^Twin$", "5"},
      {"Let>WIN_REGEX=1\n", "Edit(or|er)$", "1"},
      {"Let>WIN_REGEX=1\n", "^untitled", "-"},   // letter case counts
      {"Let>WIN_REGEX=1\n", "([unclosed", "-"},  // a pattern that does not compile matches nothing
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.settings) + r.text);
    DesktopHarness h;
    EXPECT_EQ(h.out(std::string(r.settings) + "Let>h=-\nGetWindowHandle>" + r.text + ",h\nSOWriteLn>%h%\n"),
              std::string(r.handle) + "\r\n");
    EXPECT_TRUE(h.messages().empty());
  }
}

TEST(WindowMatch, ShortcutMatchUnderChildOnlyModeStillYieldsItsHandle) {
  // Modes above 2 list no top-level windows, but the exact-title shortcut still finds one: the command
  // must act on it rather than report success and do nothing.
  DesktopHarness h;
  h.out("Let>WF_TYPE=3\nSetFocus>Untitled - Editor\n");
  EXPECT_EQ(h.fp.windows.actions, std::vector<ustr>{u"activate 1"});
  EXPECT_TRUE(h.messages().empty());
}

TEST(WindowCommands, SetFocusTakesCommasAsPartOfTheTitle) {
  DesktopHarness h;
  h.fp.windows.windows.push_back({20, 0, u"Sales, 2026", u"X", true, Rect{}});
  h.out("SetFocus>Sales, 2026\nSetFocus>No Such Window\n");
  EXPECT_EQ(h.fp.windows.actions, std::vector<ustr>{u"activate 20"});
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_EQ(errorText(h.messages()[0]),
            u"Specified Window \"No Such Window\" Not Present.\r\nAny Subsequent Key Sends In Script May Cause "
            u"Exceptions.");
}

TEST(WindowCommands, PlacementCloseAndShow) {
  DesktopHarness h;
  h.out(
      "MoveWindow>Twin,40,50\nResizeWindow>Report - Monthly,300,200\nMoveWindow>Nowhere,1,1\n"
      "CloseWindow>Save\nWin>2,Untitled - Editor\nLet>WIN_USEHANDLE=1\nWin>1,6\nWin>3,7\n");
  EXPECT_EQ(h.fp.windows.actions, (std::vector<ustr>{u"move 5 40 50", u"resize 8 300 200", u"close 2", u"activate 1",
                                                     u"show 1 2", u"show 6 1", u"close 7"}));
  EXPECT_TRUE(h.messages().empty());
}

TEST(WindowCommands, PositionAndSizeWithTheirNotFoundMessages) {
  DesktopHarness h;
  EXPECT_EQ(h.out("GetWindowPos>Untitled - Editor,x,y\nGetWindowSize>Untitled - Editor,w,ht\n"
                  "SOWriteLn>%x% %y% %w% %ht%\nGetWindowPos>Gone, x,y\nGetWindowSize>Gone,w,h\n"
                  "Let>WIN_USEHANDLE=1\nGetWindowPos>999,x,y\nSOWriteLn>%x% %y%\n"),
            "300 200 400 300\r\n0 0\r\n");
  const auto m = h.messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(errorText(m[0]).substr(0, errorText(m[0]).find(u'\r')),
            u"Specified Window \"Gone\" in GetWindowPos Not Present.");
  EXPECT_EQ(errorText(m[1]).substr(0, errorText(m[1]).find(u'\r')),
            u"Specified Window \"Gone\" in GetWindowSize Not Present.");
}

TEST(WindowCommands, ActiveWindowResults) {
  struct Row {
    const char* script;
    const char* out;
  } rows[] = {
      {"GetActiveWindow>t,x,y\nSOWriteLn>%t%|%x%|%y%", "Untitled - Editor|300|200"},
      // Four variables: the fourth is the width, as the parameter order says.
      {"Let>h=none\nGetActiveWindow>t,x,y,w\nSOWriteLn>%w%|%h%", "400|none"},
      {"GetActiveWindow>t,x,y,w,h\nSOWriteLn>%w%|%h%", "400|300"},
      {"Let>WIN_USEHANDLE=1\nGetActiveWindow>t,x,y\nSOWriteLn>%t%", "1"},
      {"Let>GAW_TYPE=1\nGetActiveWindow>t,x,y,w,h\nSOWriteLn>%t%|%x%|%y%|%w%|%h%", "Save|310|450|80|30"},
      {"Let>WIN_USEHANDLE=1\nGAC>t,x,y\nSOWriteLn>%t%", "Save"},  // never a handle
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.script);
    DesktopHarness h;
    h.fp.windows.foregroundWindow = 1;
    EXPECT_EQ(h.out(r.script), std::string(r.out) + "\r\n");
  }
  DesktopHarness h;
  h.fp.windows.foregroundWindow = 5;
  EXPECT_EQ(h.out("GAC>t,x,y,w,h\nSOWriteLn>[%t%]|%x%|%y%|%w%|%h%"), "[]|0|0|0|0\r\n");
}

TEST(WindowCommands, HandlesNamesParentsAndFocus) {
  DesktopHarness h;
  h.fp.windows.focus = 2;
  EXPECT_EQ(h.out("GetWindowNames>2,t,c\nSOWriteLn>%t%|%c%\nGetWindowNames>77,t,c\nSOWriteLn>[%t%|%c%]\n"
                  "GetWindowParent>2,1,p\nSOWriteLn>%p%\nGetWindowParent>2,9,p\nSOWriteLn>%p%\n"
                  "GetFocusedObject>f\nSOWriteLn>%f%\n"),
            "Save|Button\r\n[|]\r\n1\r\n2\r\n2\r\n");
}

TEST(WindowListing, ListsFinAndWindowText) {
  DesktopHarness h;
  EXPECT_EQ(h.out("GetWindowList>l\nSOWrite>%l%|\nLet>WIN_USEHANDLE=1\nGetWindowList>l\nSOWrite>%l%|\n"
                  "GetWindowChildList>1,l\nSOWrite>%l%|\n"),
            "Untitled - Editor\r\nTwin\r\nTwin\r\nReport\r\nReport - "
            "Monthly\r\nThumb\r\n|1\r\n5\r\n6\r\n7\r\n8\r\n10\r\n|2\r\n3\r\n|");
  DesktopHarness f;
  EXPECT_EQ(f.out("FIN>button,0,w\nSOWriteLn>%w%\nFIN>- static,0,w\nSOWriteLn>%w%\nFIN>nothing,0,w\n"
                  "SOWriteLn>%w%\nLet>WIN_USEHANDLE=1\nFIN>nothing,0,w\nSOWriteLn>%w%\nFIN>Save,1,w\nSOWriteLn>%w%\n"),
            "Untitled - Editor\r\nUntitled - Editor\r\nNOT FOUND\r\n0\r\n1\r\n");
  EXPECT_EQ(f.fp.windows.actions, std::vector<ustr>{u"activate 1"});
  DesktopHarness g;
  EXPECT_EQ(g.out("GetWindowText>Untitled - Editor,t\nSOWrite>%t%|\nLet>WIN_REGEX=1\nGetWindowText>^Untitled,t\n"
                  "SOWrite>%t%|\nGetWindowText>Nothing,t\nSOWrite>[%t%]"),
            "Save\r\nHidden Child|Save\r\nHidden Child|[]");
}

TEST(WindowWaits, OpenCloseAndTimeOuts) {
  {  // A window that opens while the wait pumps.
    DesktopHarness h;
    int pumps = 0;
    h.fp.pump.onPump = [&] {
      if (++pumps == 5) h.fp.windows.windows.push_back({30, 0, u"Late", u"X", true, Rect{}});
    };
    EXPECT_EQ(h.out("WaitWindowOpen>Late\nSOWriteLn>%WW_RESULT%"), "TRUE\r\n");
  }
  {  // With a time-out with a fraction: FALSE after exactly that long.
    DesktopHarness h;
    const uint64_t start = h.fp.clock.ms;
    EXPECT_EQ(h.out("Let>WW_TIMEOUT=2.5\nWaitWindowOpen>Never\nSOWriteLn>%WW_RESULT%"), "FALSE\r\n");
    EXPECT_GE(h.fp.clock.ms - start, 2500u);
    EXPECT_LT(h.fp.clock.ms - start, 2600u);
  }
  {  // Closing: a window that is not open gives TRUE at once; one that stays open times out.
    DesktopHarness h;
    EXPECT_EQ(h.out("WaitWindowClosed>Never\nSOWriteLn>%WW_RESULT%\nLet>WW_TIMEOUT=1\nWaitWindowClosed>Twin\n"
                    "SOWriteLn>%WW_RESULT%\nLet>WIN_USEHANDLE=1\nWaitWindowClosed>77\nSOWriteLn>%WW_RESULT%"),
              "TRUE\r\nFALSE\r\nTRUE\r\n");
  }
  {  // Focused: the window must also come to the foreground, against the same deadline.
    DesktopHarness h;
    int pumps = 0;
    h.fp.pump.onPump = [&] {
      if (++pumps == 20) h.fp.windows.foregroundWindow = 5;
    };
    EXPECT_EQ(h.out("WaitWindowFocused>Twin\nSOWriteLn>%WW_RESULT%\nLet>WW_TIMEOUT=1\nWaitWindowFocused>Save\n"
                    "SOWriteLn>%WW_RESULT%"),
              "TRUE\r\nFALSE\r\n");
  }
  {  // The foreground changes.
    DesktopHarness h;
    h.fp.windows.foregroundWindow = 1;
    int pumps = 0;
    h.fp.pump.onPump = [&] {
      if (++pumps == 3) h.fp.windows.foregroundWindow = 7;
    };
    EXPECT_EQ(h.out("WaitWindowChanged>\nSOWriteLn>%WWC_RESULT%\nWaitWindowChanged>1\nSOWriteLn>%WWC_RESULT%"),
              "TRUE\r\nFALSE\r\n");
  }
}

TEST(WindowWaits, StopEndsTheWaitWithFalse) {
  // A wait cut short by the stop key did not see its window: its result says so.
  DesktopHarness h;
  interp::RunContext ctx(h.rt);
  vars::putGlobal(ctx, u"_LINE_NUM", u"0");
  int pumps = 0;
  h.fp.pump.onPump = [&] {
    if (++pumps == 10) h.rt.requestStop();
  };
  h.registry.find("WaitForWindow")(ctx, u"Never");
  const ustr* result = vars::findVariable(ctx, u"WW_RESULT");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(*result, u"FALSE");
  EXPECT_TRUE(h.rt.stopFlag);
}

TEST(WindowCommands, NothingToFindOrActOnWithoutADesktop) {
  // The native build: no windows exist, so looking finds nothing, and waiting for a change reports
  // that it cannot be done instead of waiting for ever.
  ScriptHarness h;
  h.fp.windows.desktop = false;
  EXPECT_EQ(toUtf8(h.run("Let>h=none\nGetWindowHandle>Anything,h\nGetWindowList>l\nSOWriteLn>%h%|%l%|\n"
                         "Let>WW_TIMEOUT=0.01\nWaitWindowOpen>X\nSOWriteLn>%WW_RESULT%\nWaitWindowChanged>\n")),
            "none||\r\nFALSE\r\n");
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_EQ(errorText(h.messages()[0]), u"Watching the foreground window is not supported on this platform");
}

}  // namespace
}  // namespace cx::test
