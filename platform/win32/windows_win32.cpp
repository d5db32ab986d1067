// Windows of the desktop: enumeration, texts, placement, activation and focus.
#include <algorithm>

#include "platform/win32/win32_windows.h"

namespace cx::platform {

namespace win32 {

namespace {

// The callback of both enumerations: param is the list to fill, and TRUE keeps the enumeration
// going to the last window.
BOOL CALLBACK collect(HWND h, LPARAM param) {
  reinterpret_cast<std::vector<WindowHandle>*>(param)->push_back(V(h));
  return TRUE;
}

}  // namespace

std::vector<WindowHandle> WinWindows::topLevelWindows() {
  std::vector<WindowHandle> out;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&out));
  return out;
}

std::vector<WindowHandle> WinWindows::descendants(WindowHandle h) {
  std::vector<WindowHandle> out;
  // EnumChildWindows also visits children of children.
  EnumChildWindows(H(h), collect, reinterpret_cast<LPARAM>(&out));
  return out;
}

ustr WinWindows::title(WindowHandle h) {
  // GetWindowTextW copies at most 254 characters plus the terminator into the 255-character
  // buffer; no title or a failure gives 0 and so the empty text.
  wchar_t buf[255];
  int n = GetWindowTextW(H(h), buf, 255);
  return n > 0 ? U16(buf, size_t(n)) : ustr();
}

// GetWindowText does not read the text of a control in another process; WM_GETTEXT does. A hung
// window is given up after a second.
ustr WinWindows::readText(WindowHandle h) {
  ustr t = title(h);
  if (!t.empty()) return t;
  DWORD_PTR len = 0;
  // A failure, a timeout or a length of 0 returns the empty title.
  if (!SendMessageTimeoutW(H(h), WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &len) || len == 0) return t;
  std::wstring buf(size_t(len) + 1, L'\0');
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutW(H(h), WM_GETTEXT, WPARAM(len + 1), reinterpret_cast<LPARAM>(buf.data()), SMTO_ABORTIFHUNG,
                           1000, &got))
    return t;
  // The reported count is capped at the length asked first, so no more characters are taken than
  // the buffer was made for.
  return U16(buf.c_str(), std::min<size_t>(size_t(got), size_t(len)));
}

ustr WinWindows::fullText(WindowHandle h) {
  // Plain SendMessageW has no timeout: a window that does not answer holds this call.
  LRESULT len = SendMessageW(H(h), WM_GETTEXTLENGTH, 0, 0);
  if (len <= 0) return {};
  std::wstring buf(size_t(len) + 1, L'\0');
  LRESULT got = SendMessageW(H(h), WM_GETTEXT, WPARAM(len + 1), reinterpret_cast<LPARAM>(buf.data()));
  // A negative or too large count from WM_GETTEXT is clamped to 0..len.
  return U16(buf.c_str(), size_t(std::clamp<LRESULT>(got, 0, len)));
}

ustr WinWindows::className(WindowHandle h) {
  wchar_t buf[255];
  int n = GetClassNameW(H(h), buf, 255);
  return n > 0 ? U16(buf, size_t(n)) : ustr();
}

bool WinWindows::isVisible(WindowHandle h) {
  return IsWindowVisible(H(h)) != 0;
}
WindowHandle WinWindows::parent(WindowHandle h) {
  return V(GetParent(H(h)));
}

WindowHandle WinWindows::findTopLevel(uview t) {
  ustr title(t);
  return V(FindWindowW(nullptr, W(title)));
}

bool WinWindows::isWindow(WindowHandle h) {
  // The handle 0 is refused before asking the system.
  return h != 0 && IsWindow(H(h)) != 0;
}

std::optional<Rect> WinWindows::windowRect(WindowHandle h) {
  RECT r;
  if (!GetWindowRect(H(h), &r)) return std::nullopt;
  return Rect{int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

void WinWindows::moveWindow(WindowHandle h, int x, int y) {
  // SWP_NOSIZE makes the zero size ignored; HWND_TOP also raises the window in the order.
  SetWindowPos(H(h), HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
}

void WinWindows::resizeWindow(WindowHandle h, int w, int ht) {
  SetWindowPos(H(h), HWND_TOP, 0, 0, w, ht, SWP_NOMOVE);
}

void WinWindows::show(WindowHandle h, ShowCommand c) {
  // Any command but Restore and Maximize minimises.
  ShowWindow(H(h), c == ShowCommand::Restore    ? SW_RESTORE
                   : c == ShowCommand::Maximize ? SW_SHOWMAXIMIZED
                                                : SW_MINIMIZE);
}

void WinWindows::postClose(WindowHandle h) {
  PostMessageW(H(h), WM_CLOSE, 0, 0);
}

WindowHandle WinWindows::ancestor(WindowHandle h, AncestorKind kind) {
  UINT flag = kind == AncestorKind::Parent ? GA_PARENT : kind == AncestorKind::Root ? GA_ROOT : GA_ROOTOWNER;
  return V(GetAncestor(H(h), flag));
}

WindowHandle WinWindows::foreground() {
  return V(GetForegroundWindow());
}

// The system lets only the foreground thread hand the foreground on; attached to its input we may.
void WinWindows::activate(WindowHandle h) {
  HWND w = H(h);
  withForegroundInput([w](HWND) {
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(w);
    return 0;
  });
  // A minimised window is restored only after it has been given the foreground.
  if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
}

WindowHandle WinWindows::focusedWindow() {
  // GetFocus answers only for the calling thread's input; attached, it reads the foreground
  // thread's focus.
  return withForegroundInput([](HWND) { return V(GetFocus()); });
}

}  // namespace win32

// One instance, made on the first call, serves the whole program.
WindowSystem& systemWindows() {
  static win32::WinWindows w;
  return w;
}

}  // namespace cx::platform
