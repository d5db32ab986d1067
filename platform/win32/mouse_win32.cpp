// The mouse: cursor position and shape, synthesised input, and the caret of the foreground window.
#include "platform/win32/win32_windows.h"

namespace cx::platform::win32 {

std::optional<Point> WinWindows::cursorPos() {
  POINT p;
  if (!GetCursorPos(&p)) return std::nullopt;
  return Point{int(p.x), int(p.y)};
}

void WinWindows::setCursorPos(int x, int y) {
  SetCursorPos(x, y);
}

void WinWindows::mouseMoveAbsolute(int nx, int ny) {
  mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, DWORD(nx), DWORD(ny), 0, 0);
}

void WinWindows::mouseMoveRelative(int dx, int dy) {
  mouse_event(MOUSEEVENTF_MOVE, DWORD(dx), DWORD(dy), 0, 0);
}

void WinWindows::mouseButton(MouseButton b) {
  static const DWORD flags[] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP,     MOUSEEVENTF_RIGHTDOWN,
                                MOUSEEVENTF_RIGHTUP,  MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP};
  mouse_event(flags[int(b)], 0, 0, 0, 0);
}

// The standard cursors are shared system objects: loading them again gives the same handles the
// windows use, so the current cursor is found by comparing handles.
std::optional<int> WinWindows::cursorShape() {
  static const WORD ids[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                             32644, 32645, 32646, 32648, 32649, 32650, 32651};
  static HANDLE table[std::size(ids)] = {};
  static bool loaded = false;
  if (!loaded) {
    for (size_t i = 0; i < std::size(ids); ++i)
      table[i] = LoadImageW(nullptr, MAKEINTRESOURCEW(ids[i]), IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
    loaded = true;
  }
  CURSORINFO ci{};
  ci.cbSize = sizeof ci;
  if (!GetCursorInfo(&ci)) return std::nullopt;
  for (size_t i = 0; i < std::size(ids); ++i)
    if (table[i] && table[i] == ci.hCursor) return int(i);
  return -1;
}

uint64_t WinWindows::cursorProbe() {
  HWND fg = GetForegroundWindow();
  DWORD thread = fg ? GetWindowThreadProcessId(fg, nullptr) : 0;
  if (thread == 0) return 0;
  if (thread == GetCurrentThreadId()) return V(fg);
  return withForegroundInput([](HWND) { return uint64_t(reinterpret_cast<uintptr_t>(GetCursor())); });
}

// The caret's position is kept in the client coordinates of the window that owns it (an edit control,
// mostly a child of the foreground window), so it is mapped to the screen from that window.
std::optional<Point> WinWindows::caretPos() {
  HWND fg = GetForegroundWindow();
  DWORD thread = fg ? GetWindowThreadProcessId(fg, nullptr) : 0;
  GUITHREADINFO gi{};
  gi.cbSize = sizeof gi;
  if (!thread || !GetGUIThreadInfo(thread, &gi) || !gi.hwndCaret) return std::nullopt;
  POINT p{gi.rcCaret.left, gi.rcCaret.top};
  MapWindowPoints(gi.hwndCaret, HWND_DESKTOP, &p, 1);
  return Point{int(p.x), int(p.y)};
}

}  // namespace cx::platform::win32
