// The transfer status window: a small tool window with one line of text, topmost at 2,2, shown
// without taking the focus from the window the user works in.
#include <windows.h>
#include <wininet.h>

#include "platform/net_status.h"
#include "platform/win32/win32_util.h"

namespace cx::platform {

namespace {

using win32::W;

// The status window and its text control are made on the first showStatus and kept until
// closeStatus; both handles are null whenever no window exists.
constexpr wchar_t kClass[] = L"TfrmFTPStatus";

class WinNetStatus : public NetStatus {
 public:
  void showStatus(uview caption) override {
    // A failed creation leaves window_ null, so the next call tries to create the window again.
    if (!window_ && !create()) return;
    SetWindowTextW(window_, W(ustr(caption)));
    // Each new caption starts with an empty text line, which setStatusText fills afterwards.
    SetWindowTextW(text_, L"");
    SetWindowPos(window_, HWND_TOPMOST, 2, 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  void setStatusText(uview text) override {
    // Before the first showStatus, or after closeStatus, the text is dropped.
    if (text_) SetWindowTextW(text_, W(ustr(text)));
  }
  void closeStatus() override {
    if (window_) DestroyWindow(window_);
    // Destroying the window also destroys its text child, so both handles are cleared together and
    // the next showStatus builds a fresh window.
    window_ = text_ = nullptr;
  }
  bool connectedToInternet() override {
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
  }

 private:
  bool create() {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    // The class is registered once per process; if registration fails the flag stays false and the
    // next create tries again.
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = inst;
      wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      wc.lpszClassName = kClass;
      registered = RegisterClassW(&wc) != 0;
    }
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_POPUP;
    const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    RECT r{0, 0, 287, 17};
    // Grows the 287 by 17 client rectangle to the outer size the caption and borders need, so the
    // text control fills the client area exactly.
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    window_ = CreateWindowExW(exStyle, kClass, L"FTP Status", style, 2, 2, r.right - r.left, r.bottom - r.top,
                              nullptr, nullptr, inst, nullptr);
    if (!window_) return false;
    text_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 287, 17, window_, nullptr,
                            inst, nullptr);
    // One font for the process, made on the first creation and reused by every later window.
    static HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Sans Serif");
    if (text_ && font) SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return true;
  }

  HWND window_ = nullptr;
  HWND text_ = nullptr;
};

}  // namespace

NetStatus& systemNetStatus() {
  static WinNetStatus status;
  return status;
}

}  // namespace cx::platform
