// The properties of the dialog window itself: caption, place, colour, borders, icon, font.
#include "dialogs/dialog_window_win32.h"

#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_util.h"
#include "vars/numconv.h"

namespace cx::dialogs {

using platform::win32::W;
using platform::win32::U16;

// ---- Window properties ------------------------------------------------------------------

bool WinDialog::getWindowProperty(uview prop, ustr& v) {
  // Names match in any case, and a name the window does not know returns false with v untouched,
  // so the caller can tell an unknown property from an empty value.
  const ustr p = upperAscii(prop);
  // Both rectangles are read before any name is tested; the window rectangle is in screen
  // coordinates, so LEFT and TOP are screen positions, and a window spanning 100 to 500 reads
  // WIDTH 400.
  RECT r, cr;
  GetWindowRect(hwnd_, &r);
  GetClientRect(hwnd_, &cr);
  if (p == u"NAME") return v = name_, true;
  if (p == u"CAPTION") return v = windowText(hwnd_), true;
  if (p == u"LEFT") return v = toDecimal(r.left), true;
  if (p == u"TOP") return v = toDecimal(r.top), true;
  if (p == u"WIDTH") return v = toDecimal(r.right - r.left), true;
  if (p == u"HEIGHT") return v = toDecimal(r.bottom - r.top), true;
  // A client rectangle always starts at 0,0, so its right and bottom edges are the client width
  // and height.
  if (p == u"CLIENTWIDTH") return v = toDecimal(cr.right), true;
  if (p == u"CLIENTHEIGHT") return v = toDecimal(cr.bottom), true;
  if (p == u"VISIBLE") return v = boolText(IsWindowVisible(hwnd_)), true;
  if (p == u"HINT") return v = action_, true;
  if (p == u"TAG") return v = toDecimal(tag_), true;
  if (p == u"MODALRESULT") return v = toDecimal(modalResult_), true;
  // Until COLOR has been set, the system button-face colour is reported as a decimal COLORREF.
  if (p == u"COLOR") return v = toDecimal(hasColor_ ? int64_t(color_) : int64_t(GetSysColor(COLOR_BTNFACE))), true;
  if (p == u"ONTASKBAR") return v = boolText(GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_APPWINDOW), true;
  if (p == u"LOADICON") return v = iconLoaded_ ? u"Loaded" : u"", true;
  if (p == u"FONT.NAME") return v = U16(windowFont_.lfFaceName), true;
  if (p == u"FONT.SIZE") return v = toDecimal(pointSize(windowFont_)), true;
  if (p == u"FONT.STYLE") return v = styleText(windowFont_), true;
  return false;
}

bool WinDialog::setWindowProperty(uview prop, uview v) {
  const ustr p = upperAscii(prop);
  const int n = vars::MyStrToInt(v);
  RECT r;
  GetWindowRect(hwnd_, &r);
  // The current outer rectangle is the base, so setting one of LEFT, TOP, WIDTH or HEIGHT keeps
  // the other three.
  int l = r.left, t = r.top, w = r.right - r.left, h = r.bottom - r.top;
  if (p == u"CAPTION") return setText(hwnd_, v), true;
  if (p == u"LEFT" || p == u"TOP" || p == u"WIDTH" || p == u"HEIGHT") {
    (p == u"LEFT" ? l : p == u"TOP" ? t : p == u"WIDTH" ? w : h) = n;
    // For a window at 100,50 sized 400 by 200, WIDTH=300 gives MoveWindow(100, 50, 300, 200).
    MoveWindow(hwnd_, l, t, w, h, TRUE);
    return true;
  }
  if (p == u"CLIENTWIDTH" || p == u"CLIENTHEIGHT") {
    RECT cr;
    GetClientRect(hwnd_, &cr);
    (p == u"CLIENTWIDTH" ? w : h) += n - (p == u"CLIENTWIDTH" ? cr.right : cr.bottom);
    // The outer size changes by the difference between the wanted and current client size, so the
    // frame is kept: outer width 416 with client 400 and CLIENTWIDTH=500 gives 516.
    SetWindowPos(hwnd_, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
  }
  if (p == u"VISIBLE") return ShowWindow(hwnd_, equalsNoCaseAscii(v, u"TRUE") ? SW_SHOW : SW_HIDE), true;
  if (p == u"HINT") return setAction(v), true;
  if (p == u"TAG") return tag_ = n, true;
  if (p == u"MODALRESULT") return modalResult_ = n, true;
  if (p == u"COLOR") {
    hasColor_ = true;
    color_ = COLORREF(n);
    // The old brush is freed before the new one is made, so the window holds one brush at a time.
    if (windowBrush_) DeleteObject(windowBrush_);
    windowBrush_ = CreateSolidBrush(color_);
    InvalidateRect(hwnd_, nullptr, TRUE);
    return true;
  }
  if (p == u"POSITION") {
    if (equalsNoCaseAscii(v, u"poScreenCenter") || equalsNoCaseAscii(v, u"poDesktopCenter") ||
        equalsNoCaseAscii(v, u"poMainFormCenter") || equalsNoCaseAscii(v, u"poOwnerFormCenter"))
      centre(true, true);
    return true;
  }
  if (p == u"BORDERSTYLE") return borderStyle(v), true;
  if (p == u"BORDERICONS") {
    // The three bits are cleared first and then set from flags found anywhere in the text, so
    // [biSystemMenu,biMinimize] leaves maximize off.
    LONG s = GetWindowLongW(hwnd_, GWL_STYLE) & ~(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    if (contains(v, u"biSystemMenu")) s |= WS_SYSMENU;
    if (contains(v, u"biMinimize")) s |= WS_MINIMIZEBOX;
    if (contains(v, u"biMaximize")) s |= WS_MAXIMIZEBOX;
    SetWindowLongW(hwnd_, GWL_STYLE, s);
    return true;
  }
  if (p == u"ONTASKBAR") {
    // An application window with the desktop as its owner gets its own task-bar button.
    const bool on = equalsNoCaseAscii(v, u"TRUE");
    LONG ex = GetWindowLongW(hwnd_, GWL_EXSTYLE);
    SetWindowLongW(hwnd_, GWL_EXSTYLE, on ? (ex | WS_EX_APPWINDOW) : (ex & ~WS_EX_APPWINDOW));
    // Turning it off gives the window back the shared dialog owner.
    SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, on ? 0 : LONG_PTR(platform::win32::dialogOwner()));
    return true;
  }
  if (p == u"LOADICON") {
    ustr f(v);
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, W(f), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    // An unreadable file returns false and leaves LOADICON reading as before; one icon serves both
    // the big and small slots.
    if (!icon) return false;
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, LPARAM(icon));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, LPARAM(icon));
    iconLoaded_ = true;
    return true;
  }
  if (p.starts_with(u"FONT.")) {
    if (p == u"FONT.NAME") {
      // The face name is cut to 31 characters so it fits the 32-character LOGFONT field with its
      // terminator.
      ustr name(v.substr(0, 31));
      wcscpy(windowFont_.lfFaceName, W(name));
    } else if (p == u"FONT.SIZE") {
      // Points become pixels at 96 per inch, negative to ask for character height: 10 points gives
      // -MulDiv(10, 96, 72) = -13.
      windowFont_.lfHeight = -MulDiv(n, 96, 72);
    } else if (p == u"FONT.HEIGHT") {
      windowFont_.lfHeight = n;
    } else if (p == u"FONT.STYLE") {
      windowFont_.lfWeight = contains(v, u"fsBold") ? FW_BOLD : FW_NORMAL;
      windowFont_.lfItalic = contains(v, u"fsItalic");
    } else {
      // An unknown FONT. name is accepted without change here, unlike a control's, which returns
      // false.
      return true;
    }
    // Each control without its own font is switched to the new one and has its stored LOGFONT
    // copied, so its FONT. reads show the window's; labels and lists are refitted to the new size.
    HFONT f = CreateFontIndirectW(&windowFont_);
    // Controls that follow their parent's font take the window's.
    for (Comp& c : comps_)
      if (!c.hfont && c.hwnd) {
        c.font = windowFont_;
        SendMessageW(c.hwnd, WM_SETFONT, WPARAM(f), TRUE);
        if (c.kind == K::Label) fitLabel(c);
        if (c.kind == K::List) fitScrollWidth(c);
      }
    // The old font is freed only after every such control has moved to the new one.
    if (windowHFont_) DeleteObject(windowHFont_);
    windowHFont_ = f;
    return true;
  }
  return false;
}

void WinDialog::borderStyle(uview v) {
  // Frame, caption and min/max bits are cleared first; bsNone also drops the system menu, and any
  // name not matched, bsSizeable included, gets the full sizable frame.
  LONG s = GetWindowLongW(hwnd_, GWL_STYLE) & ~(WS_THICKFRAME | WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  if (equalsNoCaseAscii(v, u"bsNone")) {
    s &= ~WS_SYSMENU;
  } else if (equalsNoCaseAscii(v, u"bsSingle")) {
    s |= WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  } else if (equalsNoCaseAscii(v, u"bsDialog") || equalsNoCaseAscii(v, u"bsToolWindow")) {
    s |= WS_CAPTION;
  } else {
    s |= WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  }
  SetWindowLongW(hwnd_, GWL_STYLE, s);
  // SWP_FRAMECHANGED makes the system recalculate the non-client area, so the new style takes
  // effect without a resize.
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
}

void WinDialog::centre(bool x, bool y) {
  RECT r;
  GetWindowRect(hwnd_, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Each chosen axis centres on the primary screen while the other keeps its place: a 400-wide
  // window on a 1920-wide screen goes to x 760.
  SetWindowPos(hwnd_, nullptr, x ? GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2 : r.left,
               y ? GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2 : r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace cx::dialogs
