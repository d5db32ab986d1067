// The desktop's windows through user32.
#include <windows.h>

#include "platform/win32/win32_util.h"
#include "platform/windows.h"

namespace cx::platform {

namespace {

using namespace win32;

HWND H(WindowHandle h) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(h)); }
WindowHandle V(HWND h) { return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(h)); }

BOOL CALLBACK collect(HWND h, LPARAM param) {
  reinterpret_cast<std::vector<WindowHandle>*>(param)->push_back(V(h));
  return TRUE;
}

class WinWindows : public WindowSystem {
 public:
  std::vector<WindowHandle> topLevelWindows() override {
    std::vector<WindowHandle> out;
    EnumWindows(collect, reinterpret_cast<LPARAM>(&out));
    return out;
  }
  std::vector<WindowHandle> descendants(WindowHandle h) override {
    std::vector<WindowHandle> out;
    EnumChildWindows(H(h), collect, reinterpret_cast<LPARAM>(&out));
    return out;
  }
  ustr title(WindowHandle h) override {
    wchar_t buf[255];
    int n = GetWindowTextW(H(h), buf, 255);
    return n > 0 ? U16(buf, size_t(n)) : ustr();
  }
  ustr className(WindowHandle h) override {
    wchar_t buf[255];
    int n = GetClassNameW(H(h), buf, 255);
    return n > 0 ? U16(buf, size_t(n)) : ustr();
  }
  bool isVisible(WindowHandle h) override { return IsWindowVisible(H(h)) != 0; }
  WindowHandle parent(WindowHandle h) override { return V(GetParent(H(h))); }
  WindowHandle findTopLevel(uview t) override {
    ustr title(t);
    return V(FindWindowW(nullptr, W(title)));
  }
  bool isWindow(WindowHandle h) override { return IsWindow(H(h)) != 0; }
};

}  // namespace

WindowSystem& systemWindows() {
  static WinWindows w;
  return w;
}

}  // namespace cx::platform
