// A window that receives keys for the keyboard tests and the key bench: a top-level window holding a
// multi-line edit control that logs every key and character message it gets, with the Ctrl state its
// thread sees at that moment. It lives on the calling thread, or on a thread of its own (the target
// of key feeding, which attaches to another thread).
#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cx::test {

struct KeyMessage {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool ctrlDown;
  bool operator==(const KeyMessage&) const = default;
};

class KeyTarget {
 public:
  explicit KeyTarget(bool ownThread = false) {
    if (!ownThread) {
      create();
      return;
    }
    thread_ = std::thread([this] {
      create();
      ready_ = true;
      MSG m;
      while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
      DestroyWindow(top);
    });
    while (!ready_) Sleep(1);
  }
  ~KeyTarget() {
    if (thread_.joinable()) {
      PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
      thread_.join();
    } else {
      DestroyWindow(top);
    }
  }

  // Brings the window forward with the edit control focused (own-thread targets only).
  void focus() {
    SetForegroundWindow(top);
    SetFocus(edit);
    pumpUntil([this] { return GetForegroundWindow() == top && GetFocus() == edit; });
  }
  // Handles this thread's messages for a while, so that synthesised input reaches the window.
  static void pumpFor(int ms) {
    const DWORD end = GetTickCount() + DWORD(ms);
    do {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
      Sleep(1);
    } while (int(GetTickCount() - end) < 0);
  }
  // Handles messages until ready() holds or about two seconds have passed (a loaded machine may be
  // slow to deliver synthesised input), then a little longer so that anything extra shows too.
  template <class F>
  static void pumpUntil(F ready) {
    const DWORD start = GetTickCount();
    while (!ready() && GetTickCount() - start < 2000) pumpFor(5);
    pumpFor(50);
  }
  std::vector<KeyMessage> messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
    SetWindowTextW(edit, L"");
  }
  std::wstring text() {
    wchar_t buf[8192];
    const int n = GetWindowTextW(edit, buf, 8192);
    return std::wstring(buf, n > 0 ? size_t(n) : 0);
  }
  size_t textLength() { return size_t(GetWindowTextLengthW(edit)); }

  HWND top = nullptr;
  HWND edit = nullptr;

 private:
  void create() {
    threadId_ = GetCurrentThreadId();
    top = CreateWindowExW(0, L"STATIC", L"corvex key target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300,
                          nullptr, nullptr, nullptr, nullptr);
    edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0,
                           0, 380, 260, top, nullptr, nullptr, nullptr);
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    editProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&logProc)));
  }
  static LRESULT CALLBACK logProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<KeyTarget*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if ((msg >= WM_KEYDOWN && msg <= WM_SYSDEADCHAR)) {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->log_.push_back({msg, w, l, GetKeyState(VK_CONTROL) < 0});
    }
    return CallWindowProcW(self->editProc_, h, msg, w, l);
  }

  WNDPROC editProc_ = nullptr;
  std::thread thread_;
  std::atomic<bool> ready_{false};
  DWORD threadId_ = 0;
  std::mutex mutex_;
  std::vector<KeyMessage> log_;
};

}  // namespace cx::test
