// Under Windows (Wine in the tests): VBScript through the system's script control, system functions
// through LibFunc, and tray icon clicks through the notification-area window.
#include <windows.h>

#include <gtest/gtest.h>

#include "ext/vbscript.h"
#include "platform/desktop_extras.h"
#include "script_harness.h"

using namespace cx;
using namespace cx::test;

// Wine's keyboard, tray and script host differ from the system's: a check that only Wine fails is
// skipped there with its reason, and still runs on Windows itself.
bool underWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

TEST(VBScriptWin32, RoundTripsAndErrorsWithTheScriptLine) {
  ScriptHarness h;
  h.rt.vbscript = ext::vbscriptHost();
  if (!h.rt.vbscript) GTEST_SKIP() << "no script control on this system";
  // Line 2 starts the block; its third line holds the syntax error: reported as line 2 + 3 = 5.
  const char* script =
      "SOWrite>start\n"
      "VBSTART\n"
      "Dim greeting\n"
      "Sub Greet(a, b)\n"
      "  greeting = \"Hello \" & a & \" and \" & b\n"
      "End Sub\n"
      "VBEND\n"
      "VBRun>Greet,Ann,Bob\n"
      "VBEval>greeting,g\n"
      "VBEval>1+1,r\n"
      "VBEval>Replace(\"a,b\", \",\", \"-\"),c\n"
      "VBEval>1/0,z\n"
      "SOWrite>|%g%|%r%|%c%|%z%|\n"
      "VBSTART\n"
      "Dim ok\n"
      "ok = 1\n"
      "If Then\n"
      "VBEND\n"
      // A later block keeps what the earlier ones defined; a Sub without arguments runs too.
      "VBSTART\n"
      "Sub Again\n"
      "  greeting = greeting & \"!\"\n"
      "End Sub\n"
      "VBEND\n"
      "VBRun>Again\n"
      "VBEval>greeting,g\n"
      "SOWrite>%g%\n";
  EXPECT_EQ(toUtf8(h.run(script)), "start|Hello Ann and Bob|2|a-b||Hello Ann and Bob!");
  const auto m = h.messages();
  ASSERT_EQ(m.size(), 2u) << (m.empty() ? "" : toUtf8(m[0]));
  EXPECT_NE(m[0].find(u"Division by zero"), ustr::npos) << toUtf8(m[0]);
  EXPECT_NE(m[1].find(u"Line 17, Column"), ustr::npos) << toUtf8(m[1]);
}

TEST(DllCallsWin32, SystemFunctions) {
  ScriptHarness h;
  const ustr out = h.run(
      "LibFunc>kernel32,GetTickCount,t\nIf>t>0\nSOWrite>ticks\nEndIf\nSOWrite>|%t_1%|\n"
      "LibFunc>user32.dll,MessageBeep,b,0\nSOWrite>%b%\n"
      "LibFunc>kernel32,lstrlenA,n,STR:x\nSOWrite>|%n%\n"
      "Let>buf_SIZE=260\nLet>buf=\nLibFuncW>kernel32,GetWindowsDirectoryW,len,buf,260\nIf>len>0\nSOWrite>|dir\nEndIf");
  EXPECT_EQ(toUtf8(out), "ticks|%t_1%|1|1|dir");
}

TEST(TrayWin32, ClicksOnTheIconRunItsHandler) {
  ScriptHarness h;
  h.fp.platform.extras = &platform::systemDesktopExtras();
  // The user clicks the first icon: the notification area sends its message to our icon window. The
  // click comes once the two handler lines after AddTrayIcon have run (a tick comes before each line).
  bool sent = false;
  int ticksWithIcon = 0;
  h.fp.pump.onTick = [&] {
    HWND w = FindWindowExW(HWND_MESSAGE, nullptr, L"CorvexScriptTray", nullptr);
    if (w && !sent && ++ticksWithIcon > 3) {
      sent = PostMessageW(w, WM_APP + 0x40, 1, WM_LBUTTONUP);
    }
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  };
  const ustr out = h.run(
      "Let>n=0\nAddTrayIcon>,T,hint\nAddTrayHandler>T,OnClick,Clicked(x)\nAddTrayHandler>T,OnMouseUp,Up\n"
      "Let>k=0\nLabel>w\nLet>k=k+1\nIf>{(%n%<2) AND (%k%<100000)},w\n"
      "SOWrite>%n%|%Clicked_var_1%|%Up_Button%\nDelTrayIcon>T\n"
      "SRT>Clicked\nLet>n=n+1\nEND>Clicked\nSRT>Up\nLet>n=n+1\nEND>Up\n");
  EXPECT_EQ(toUtf8(out), "2|x|0");
}
