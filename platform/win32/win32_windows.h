// The desktop through user32 and gdi32, split by concern over windows_win32.cpp (windows), mouse_win32.cpp
// (mouse, cursor, caret) and screen_win32.cpp (pixels and captures).
#pragma once
#include <windows.h>

#include "platform/win32/win32_util.h"
#include "platform/windows.h"

namespace cx::platform::win32 {

inline HWND H(WindowHandle h) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(h));
}
inline WindowHandle V(HWND h) {
  return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(h));
}

// Runs f while this thread's input is attached to the foreground window's thread, as reading another
// thread's focus, caret or cursor requires; the attachment is always undone.
template <class F>
auto withForegroundInput(F f) {
  HWND fg = GetForegroundWindow();
  DWORD other = fg ? GetWindowThreadProcessId(fg, nullptr) : 0;
  DWORD own = GetCurrentThreadId();
  const bool attach = other != 0 && other != own && AttachThreadInput(own, other, TRUE);
  auto result = f(fg);
  if (attach) AttachThreadInput(own, other, FALSE);
  return result;
}

class WinWindows : public WindowSystem {
 public:
  std::vector<WindowHandle> topLevelWindows() override;
  std::vector<WindowHandle> descendants(WindowHandle h) override;
  ustr title(WindowHandle h) override;
  ustr readText(WindowHandle h) override;
  ustr fullText(WindowHandle h) override;
  ustr className(WindowHandle h) override;
  bool isVisible(WindowHandle h) override;
  WindowHandle parent(WindowHandle h) override;
  WindowHandle findTopLevel(uview title) override;
  bool isWindow(WindowHandle h) override;

  std::optional<Rect> windowRect(WindowHandle h) override;
  void moveWindow(WindowHandle h, int x, int y) override;
  void resizeWindow(WindowHandle h, int width, int height) override;
  void show(WindowHandle h, ShowCommand command) override;
  void postClose(WindowHandle h) override;
  WindowHandle ancestor(WindowHandle h, AncestorKind kind) override;
  WindowHandle foreground() override;
  void activate(WindowHandle h) override;
  WindowHandle focusedWindow() override;

  std::optional<Point> cursorPos() override;
  void setCursorPos(int x, int y) override;
  void mouseMoveAbsolute(int nx, int ny) override;
  void mouseMoveRelative(int dx, int dy) override;
  void mouseButton(MouseButton b) override;
  std::optional<int> cursorShape() override;
  uint64_t cursorProbe() override;
  std::optional<Point> caretPos() override;

  std::optional<bool> screenSaverEnabled() override;
  void setScreenSaverEnabled(bool enabled) override;
  Point screenSize() override;
  Rect virtualScreen() override;
  std::optional<ScreenImage> grab(const Rect& area) override;
  bool capture(const Rect& area, uview file, ImageFormat format, bool toClipboard) override;
};

// Writes 32-bit top-down pixels (blue, green, red, unused) as a PNG or JPEG file through the Windows imaging component.
bool writeImageWic(uview file, const uint8_t* bgrx, int width, int height, ImageFormat format);

}  // namespace cx::platform::win32
