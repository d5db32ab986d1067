// The screen text commands over a fake capture library: loading on request, the texts they store, the
// position search, and the wait with and without the library.
#include "platform/text_capture.h"
#include "tests/unit/script_harness.h"

namespace cx::test {
namespace {

struct Screen {
  std::vector<platform::TextCaptureLibrary::Piece> pieces;
  int loads = 0, unloads = 0, rectCalls = 0;
  int showAfter = -1;  // the rectangle text contains "Done" from this call on
  bool fault = false;  // every call faults inside the library
};

class FakeLibrary : public platform::TextCaptureLibrary {
 public:
  explicit FakeLibrary(Screen& s) : s_(s) { ++s_.loads; }
  ~FakeLibrary() override { ++s_.unloads; }
  std::optional<AtPoint> textAtPoint(int x, int y) override {
    if (x < 0) return std::nullopt;
    return AtPoint{u"word@" + toDecimal(x), y};
  }
  bool faulted() override { return s_.fault; }
  std::optional<ustr> textInRect(int l, int t, int r, int b) override {
    ++s_.rectCalls;
    if (s_.fault) return std::nullopt;
    ustr out = toDecimal(l) + u"," + toDecimal(t) + u"," + toDecimal(r) + u"," + toDecimal(b);
    if (s_.showAfter >= 0 && s_.rectCalls >= s_.showAfter) out += u" Done";
    return out;
  }
  std::vector<Piece> pieces(int, int) override { return s_.pieces; }

 private:
  Screen& s_;
};

class FakeCapture : public platform::TextCapture {
 public:
  bool supported() override { return true; }
  std::unique_ptr<platform::TextCaptureLibrary> load() override {
    if (missing) return nullptr;
    return std::make_unique<FakeLibrary>(screen);
  }
  Screen screen;
  bool missing = false;
};

struct TextHarness : ScriptHarness {
  FakeCapture capture;
  TextHarness() {
    fp.platform.textCapture = &capture;
    fp.windows.windows = {{1, 0, u"Editor", u"X", true, {10, 20, 110, 220}}, {2, 0, u"Other", u"X", true, {}}};
    fp.windows.foregroundWindow = 2;
    capture.screen.pieces = {{u"File", 0, 0, 30, 15}, {u"Größe 42", 40, 0, 90, 15}, {u"Größe 7", 40, 20, 90, 35}};
  }
  std::string out(std::string_view script) { return toUtf8(run(script)); }
};

TEST(ScreenText, NothingBeforeTheLibraryIsLoaded) {
  TextHarness h;
  EXPECT_EQ(h.out("GetTextInRect>0,0,5,5,t\nSOWriteLn>[%t%]\n"), "[%t%]\r\n");
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_EQ(toUtf8(errorText(h.messages()[0])), "Unable to load Text Capture Library, try calling GetTextInit.");
}

TEST(ScreenText, CommandsReadThroughTheLoadedLibrary) {
  TextHarness h;
  EXPECT_EQ(h.out("GetTextInit\nGetTextReset\nGetTextAtPoint>7,3,t,p\nSOWriteLn>%t% %p%\n"
                  "GetTextAtPoint>-1,3,t,p\nSOWriteLn>[%t%] %p%\n"
                  "GetTextInRect>1,2,3,4,r\nSOWriteLn>%r%\nGetWindowTextEx>Editor,w\nSOWriteLn>%w%\n"
                  "GetTextPos>Gr..e \\d$,L,T,R,B\nSOWriteLn>%L% %T% %R% %B%\n"
                  "GetTextPos>nowhere,L,T,R,B\nSOWriteLn>%L% %T% %R% %B%\n"),
            "word@7 3\r\n[] 0\r\n1,2,3,4\r\n10,20,110,220\r\n40 20 90 35\r\n-1 -1 -1 -1\r\n");
  EXPECT_TRUE(h.messages().empty());
  // Loaded twice, the first unloaded by the reset and the second at the end of the run.
  EXPECT_EQ(h.capture.screen.loads, 2);
  EXPECT_EQ(h.capture.screen.unloads, 2);
  // The window came to the front for its capture and the one before got the front back.
  EXPECT_EQ(h.fp.windows.foregroundWindow, 2u);
}

TEST(ScreenText, WaitForTextEndsOnTextTimeOutOrMissingLibrary) {
  TextHarness h;
  h.capture.screen.showAfter = 5;
  EXPECT_EQ(h.out("GetTextInit\nLet>res=mine\nWaitScreenText>Done\nSOWriteLn>%WST_RESULT% %res%\n"), "TRUE mine\r\n");
  EXPECT_EQ(h.capture.screen.rectCalls, 5);
  h.capture.screen.showAfter = -1;
  EXPECT_EQ(h.out("GetTextInit\nLet>WST_TIMEOUT=0.1\nWaitScreenText>Done\nSOWriteLn>%WST_RESULT%\n"), "TRUE mine\r\nFALSE\r\n");
  h.capture.missing = true;
  EXPECT_EQ(h.out("GetTextInit\nWaitScreenText>Done\nSOWriteLn>%WST_RESULT%\n"), "TRUE mine\r\nFALSE\r\nFALSE\r\n");
  ASSERT_EQ(h.messages().size(), 1u);
}

TEST(ScreenText, FaultInsideTheLibraryIsTheLinesErrorAndDropsIt) {
  TextHarness h;
  h.capture.screen.fault = true;
  // Nothing stored, the wait ends at once with FALSE, and once dropped the library is not loaded
  // until GetTextInit.
  EXPECT_EQ(h.out("GetTextInit\nLet>r=kept\nGetTextInRect>1,2,3,4,r\nSOWriteLn>%r%\n"
                  "GetTextInit\nWaitScreenText>Done\nSOWriteLn>%WST_RESULT%\nGetTextInRect>1,2,3,4,r\n"),
            "kept\r\nFALSE\r\n");
  std::vector<std::string> texts;
  for (const ustr& m : h.messages()) texts.push_back(toUtf8(errorText(m)));
  EXPECT_EQ(texts, (std::vector<std::string>{"Error in GetWord.dll", "Error in GetWord.dll",
                                             "Unable to load Text Capture Library, try calling GetTextInit."}));
  EXPECT_EQ(h.capture.screen.rectCalls, 2);
}

}  // namespace
}  // namespace cx::test
