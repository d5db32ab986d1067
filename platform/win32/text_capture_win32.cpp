// The screen text capture library through LoadLibrary ("GetWord.dll" by the system's DLL search). Its
// call contract (standard calling convention, texts as BSTRs released through the library):
//   BOOL GetString(int x, int y, BSTR* text, int* position)
//   BOOL GetRectString(int reserved, int left, int top, int right, int bottom, BSTR* text)
//   void FreeString(BSTR* text)
//   int  GetRectStringPairs(int, int, int, int width, int height, void** pairs, BSTR* text)
//   BOOL GetPairItem(int last, void* pairs, BSTR text, int index, BSTR* piece, int* number,
//                    int* left, int* top, int* right, int* bottom)
//   void FreePairs(void* pairs, BSTR text)
#include <windows.h>

#include <oleauto.h>

#include "platform/guarded_call.h"
#include "platform/text_capture.h"
#include "platform/win32/win32_util.h"

namespace cx::platform {

namespace {

using GetStringFn = BOOL(WINAPI*)(int, int, BSTR*, int*);
using GetRectStringFn = BOOL(WINAPI*)(int, int, int, int, int, BSTR*);
using FreeStringFn = void(WINAPI*)(BSTR*);
using GetRectStringPairsFn = int(WINAPI*)(int, int, int, int, int, void**, BSTR*);
using GetPairItemFn = BOOL(WINAPI*)(int, void*, BSTR, int, BSTR*, int*, int*, int*, int*, int*);
using FreePairsFn = void(WINAPI*)(void*, BSTR);

template <class F>
bool bind(HMODULE m, const char* name, F& out) {
  out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
  return out != nullptr;
}

ustr bstrText(BSTR b) { return b ? win32::U16(b, SysStringLen(b)) : ustr(); }

class WinTextCaptureLibrary : public TextCaptureLibrary {
 public:
  explicit WinTextCaptureLibrary(HMODULE m) : module_(m) {}
  // A library that faulted stays loaded: its unloading code could fault on the state it left.
  ~WinTextCaptureLibrary() override {
    if (!faulted_) FreeLibrary(module_);
  }
  bool faulted() override { return faulted_; }
  bool bindAll() {
    return bind(module_, "GetString", getString_) && bind(module_, "GetRectString", getRectString_) &&
           bind(module_, "FreeString", freeString_) && bind(module_, "GetRectStringPairs", pairs_) &&
           bind(module_, "GetPairItem", pairItem_) && bind(module_, "FreePairs", freePairs_);
  }

  std::optional<AtPoint> textAtPoint(int x, int y) override {
    std::optional<AtPoint> out;
    guarded([&] { out = textAtPointUnguarded(x, y); });
    return out;
  }
  std::optional<ustr> textInRect(int left, int top, int right, int bottom) override {
    std::optional<ustr> out;
    guarded([&] { out = textInRectUnguarded(left, top, right, bottom); });
    return out;
  }
  std::vector<Piece> pieces(int width, int height) override {
    std::vector<Piece> out;
    guarded([&] { out = piecesUnguarded(width, height); });
    return out;
  }

 private:
  // Runs one request unless the library faulted before; a fault gives the request's empty answer.
  template <class F>
  void guarded(F&& f) {
    if (!faulted_) f();
  }
  // One call into the library; false (and the library set aside) when it faulted.
  template <class F>
  bool callLibrary(F&& f) {
    if (!callGuarded(f)) return true;
    faulted_ = true;
    return false;
  }

  std::optional<AtPoint> textAtPointUnguarded(int x, int y) {
    BSTR text = nullptr;
    int position = 0;
    BOOL ok = FALSE;
    if (!callLibrary([&] { ok = getString_(x, y, &text, &position); })) return std::nullopt;  // the library crashed
    if (!ok) {
      if (text) freeString_(&text);
      return std::nullopt;
    }
    AtPoint out{bstrText(text), position};
    freeString_(&text);
    return out;
  }

  std::optional<ustr> textInRectUnguarded(int left, int top, int right, int bottom) {
    // The windows below paint their text again, so a library that watches painting sees it.
    const RECT r{left, top, right, bottom};
    InvalidateRect(nullptr, &r, FALSE);
    BSTR text = nullptr;
    BOOL ok = FALSE;
    if (!callLibrary([&] { ok = getRectString_(0, left, top, right, bottom, &text); })) return std::nullopt;
    if (!ok) {
      if (text) freeString_(&text);
      return std::nullopt;
    }
    ustr out = bstrText(text);
    freeString_(&text);
    return out;
  }

  std::vector<Piece> piecesUnguarded(int width, int height) {
    void* list = nullptr;
    BSTR text = nullptr;
    int last = -1;
    std::vector<Piece> out;
    if (!callLibrary([&] { last = pairs_(0, 0, 0, width, height, &list, &text); })) return out;
    for (int i = 0; i <= last; ++i) {
      BSTR piece = nullptr;
      int number = 0;
      Piece p;
      BOOL ok = FALSE;
      if (!callLibrary([&] { ok = pairItem_(last, list, text, i, &piece, &number, &p.left, &p.top, &p.right, &p.bottom); }))
        break;
      if (ok) {
        p.text = bstrText(piece);
        out.push_back(std::move(p));
      }
      if (piece) freeString_(&piece);
    }
    freePairs_(list, text);
    return out;
  }

  HMODULE module_;
  bool faulted_ = false;
  GetStringFn getString_ = nullptr;
  GetRectStringFn getRectString_ = nullptr;
  FreeStringFn freeString_ = nullptr;
  GetRectStringPairsFn pairs_ = nullptr;
  GetPairItemFn pairItem_ = nullptr;
  FreePairsFn freePairs_ = nullptr;
};

class WinTextCapture : public TextCapture {
 public:
  bool supported() override { return true; }
  std::unique_ptr<TextCaptureLibrary> load() override {
    HMODULE m = LoadLibraryW(L"GetWord.dll");
    if (!m) return nullptr;
    auto lib = std::make_unique<WinTextCaptureLibrary>(m);
    if (!lib->bindAll()) return nullptr;
    return lib;
  }
};

}  // namespace

TextCapture& systemTextCapture() {
  static WinTextCapture t;
  return t;
}

}  // namespace cx::platform
