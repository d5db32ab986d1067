// The clipboard through the user32 functions. Text goes as CF_UNICODETEXT, the system's own text
// format (it supplies CF_TEXT from it for programs that ask for that).
#include <windows.h>

#include <cstring>

#include "platform/clipboard.h"
#include "platform/win32/win32_util.h"

namespace cx::platform {

namespace {

using win32::W;

// The clipboard is opened for a window of ours: a clipboard emptied without an owner window may
// refuse new data (see the documentation of OpenClipboard). A message-only window is enough.
HWND ownerWindow() {
  static HWND hwnd = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CorvexClipboardOwner";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }();
  return hwnd;
}

class Opened {
 public:
  Opened() : ok_(OpenClipboard(ownerWindow()) != 0) {}
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  ~Opened() {
    if (ok_) CloseClipboard();
  }
  explicit operator bool() const { return ok_; }

 private:
  bool ok_;
};

// The bytes of a clipboard handle, up to its first terminating zero of the given width.
std::optional<std::string> handleBytes(HANDLE h, size_t unit) {
  if (!h) return std::nullopt;
  const void* p = GlobalLock(h);
  if (!p) return std::nullopt;
  const size_t size = GlobalSize(h);
  std::string bytes(static_cast<const char*>(p), size - size % unit);
  GlobalUnlock(h);
  for (size_t i = 0; i + unit <= bytes.size(); i += unit) {
    if (bytes.compare(i, unit, std::string(unit, '\0')) == 0) {
      bytes.resize(i);
      break;
    }
  }
  return bytes;
}

class WinClipboard : public Clipboard {
 public:
  bool supported() override { return true; }

  bool heldOpen() override {
    const HWND w = GetOpenClipboardWindow();
    return w != nullptr && w != ownerWindow();
  }

  bool hasText() override { return IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_TEXT); }

  std::optional<ustr> readText() override {
    Opened open;
    if (!open) return std::nullopt;
    auto bytes = handleBytes(GetClipboardData(CF_UNICODETEXT), 2);
    if (!bytes) return std::nullopt;
    ustr text(bytes->size() / 2, u'\0');
    memcpy(text.data(), bytes->data(), text.size() * 2);
    return text;
  }

  std::optional<std::string> readFormat(uview formatName) override {
    const ustr name(formatName);
    const UINT format = RegisterClipboardFormatW(W(name));
    if (!format || !IsClipboardFormatAvailable(format)) return std::nullopt;
    Opened open;
    if (!open) return std::nullopt;
    return handleBytes(GetClipboardData(format), 1);
  }

  bool writeText(uview text) override {
    Opened open;
    if (!open || !EmptyClipboard()) return false;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
    if (!h) return false;
    void* p = GlobalLock(h);
    if (!p) {
      GlobalFree(h);
      return false;
    }
    memcpy(p, text.data(), text.size() * 2);
    static_cast<char16_t*>(p)[text.size()] = 0;
    GlobalUnlock(h);
    if (!SetClipboardData(CF_UNICODETEXT, h)) {
      GlobalFree(h);  // still ours: the system took it only on success
      return false;
    }
    return true;
  }
};

}  // namespace

Clipboard& systemClipboard() {
  static WinClipboard clipboard;
  return clipboard;
}

}  // namespace cx::platform
