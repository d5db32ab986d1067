#include <windows.h>

#include "bench/bench_window.h"

namespace cx::bench {

void openWindowUntil(uview title, const std::atomic<bool>& done, const std::function<void()>& created) {
  const ustr t(title);
  HWND h = CreateWindowExW(0, L"STATIC", reinterpret_cast<const wchar_t*>(t.c_str()), WS_OVERLAPPEDWINDOW, 0, 0, 200,
                           100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(h, SW_SHOWNOACTIVATE);
  created();
  while (!done) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
  DestroyWindow(h);
}

}  // namespace cx::bench
