// The clipboard commands against the system's clipboard, with another thread's window holding it open
// where a case needs that.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "interp/run_context.h"
#include "platform/clipboard.h"
#include "script_harness.h"
#include "vars/params.h"

using namespace cx;
using namespace cx::test;

namespace {

// Another window holds the clipboard open from its own thread until release() (or its end).
class ClipboardHolder {
 public:
  // Starts a thread that makes a message-only window and opens the clipboard with it, then spins
  // until opened_ leaves 0. holding() is therefore settled when the constructor returns: 1 if the
  // thread holds the clipboard, -1 if it could not, in which case the thread ends at once.
  ClipboardHolder() {
    thread_ = std::thread([this] {
      HWND w = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
      const bool ok = w && OpenClipboard(w);
      opened_ = ok ? 1 : -1;
      while (ok && !release_) Sleep(5);
      if (ok) CloseClipboard();
      if (w) DestroyWindow(w);
    });
    while (opened_ == 0) Sleep(1);
  }
  // Releasing before joining matters: without it the join would wait on a loop that never ends.
  ~ClipboardHolder() {
    release();
    if (thread_.joinable()) thread_.join();
  }
  bool holding() const { return opened_ == 1; }
  void release() { release_ = true; }

 private:
  std::thread thread_;
  std::atomic<int> opened_{0};
  std::atomic<bool> release_{false};
};

// The size counts the terminating NUL. After SetClipboardData the clipboard owns the memory, so it
// is not freed here. The ASSERT returns early if the clipboard cannot be opened.
void putSystemText(const wchar_t* text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes);
  memcpy(GlobalLock(g), text, bytes);
  GlobalUnlock(g);
  SetClipboardData(CF_UNICODETEXT, g);
  CloseClipboard();
}

// The marker text makes a comparison fail visibly when the clipboard cannot be opened. Without a
// text format the result is empty.
std::wstring systemText() {
  std::wstring out;
  if (!OpenClipboard(nullptr)) return L"<cannot open>";
  if (HANDLE g = GetClipboardData(CF_UNICODETEXT)) {
    out = static_cast<const wchar_t*>(GlobalLock(g));
    GlobalUnlock(g);
  }
  CloseClipboard();
  return out;
}

class ClipboardSystem : public ::testing::Test {
 protected:
  // The real clock: the retries wait for another thread in real time.
  void SetUp() override {
    h.fp.platform.clipboard = &platform::systemClipboard();
    h.fp.platform.clock = platform::systemPlatform().clock;
  }
  // Reads a variable from the context of the last run.
  ustr var(uview n) { return vars::resolveParam(*h.interpreter.lastContext(), n); }
  ScriptHarness h;
};

// The euro sign checks that non-ASCII text survives both ways. The comma shows the PUT value is
// taken whole.
TEST_F(ClipboardSystem, PutAndGetText) {
  h.run("Let>t=a,b \u20AC\nPUT>%t%\nGetClipboard>r");
  EXPECT_EQ(systemText(), L"a,b \u20AC");
  EXPECT_EQ(var(u"r"), u"a,b \u20AC");

  putSystemText(L"from another program\r\nline 2");
  h.run("GetClipboard>r,0");
  EXPECT_EQ(var(u"r"), u"from another program\r\nline 2");
  EXPECT_TRUE(h.messages().empty());
}

TEST_F(ClipboardSystem, HtmlFragment) {
  const std::string html =
      "Version:0.9\r\nStartHTML:00000097\r\nEndHTML:00000170\r\nStartFragment:00000131\r\nEndFragment:00000134\r\n"
      "<html><body><!--StartFragment-->\xE9<b>x</b><!--EndFragment--></body></html>";
  // The buffer includes the NUL, and the HTML format is registered by name. The é is a single ANSI
  // byte, so the expected value goes through fromAnsi.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, html.size() + 1);
  memcpy(GlobalLock(g), html.c_str(), html.size() + 1);
  GlobalUnlock(g);
  SetClipboardData(RegisterClipboardFormatW(L"HTML Format"), g);
  CloseClipboard();
  // t is set first so that reading text when there is none visibly leaves it unchanged. Format 1
  // reads HTML and 0 reads text.
  h.run("Let>t=keep\nGetClipboard>f,1\nGetClipboard>t,0");
  EXPECT_EQ(var(u"f"), platform::fromAnsi(html));
  EXPECT_EQ(var(u"t"), u"keep");  // no text on the clipboard

  // With only text on the clipboard, an HTML read gives an empty string rather than an error.
  putSystemText(L"plain");
  h.run("GetClipboard>f,1");
  EXPECT_EQ(var(u"f"), u"");
  EXPECT_TRUE(h.messages().empty());
}

// PUT gives up without a message while another window holds the clipboard, and the old text stays.
TEST_F(ClipboardSystem, PutLeavesAClipboardHeldOpenAlone) {
  putSystemText(L"before");
  {
    ClipboardHolder holder;
    ASSERT_TRUE(holder.holding());
    h.run("PUT>after");
  }
  EXPECT_EQ(systemText(), L"before");
  EXPECT_TRUE(h.messages().empty());
}

TEST_F(ClipboardSystem, WaitAndReadOutlastAShortHold) {
  putSystemText(L"held text");
  ClipboardHolder holder;
  ASSERT_TRUE(holder.holding());
  std::atomic<bool> releasing{false};
  std::thread releaser([&] {
    Sleep(300);
    // releasing is set before the release, so seeing it true after WaitClipboard proves the wait
    // did not return while the clipboard was still held.
    releasing = true;
    holder.release();
  });
  // The wait alone must outlast the hold: reading afterwards has retries of its own.
  h.run("WaitClipboard>");
  EXPECT_TRUE(releasing);
  h.run("GetClipboard>r");
  releaser.join();
  EXPECT_EQ(var(u"r"), u"held text");
  EXPECT_TRUE(h.messages().empty());
}

// While another program holds the clipboard, reading is retried until it lets go.
TEST_F(ClipboardSystem, ReadIsRetriedWhileHeld) {
  putSystemText(L"later");
  ClipboardHolder holder;
  ASSERT_TRUE(holder.holding());
  std::thread releaser([&] {
    // A 700 ms hold: the read must keep retrying at least that long.
    Sleep(700);
    holder.release();
  });
  h.run("GetClipboard>r");
  releaser.join();
  EXPECT_EQ(var(u"r"), u"later");
  EXPECT_TRUE(h.messages().empty());
}

}  // namespace
