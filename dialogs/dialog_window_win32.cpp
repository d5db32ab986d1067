// Dialog windows on Windows: every control on a real system control (common controls 6 through the
// program's manifest), placed as defined, driven by properties by name.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>

#include "dialogs/bitmap_data.h"
#include "dialogs/dialog_window.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_util.h"
#include "vars/numconv.h"

namespace cx::dialogs {

using platform::win32::W;
using platform::win32::U16;
using platform::win32::browseFor;

namespace {

constexpr int kFirstId = 1000;

ustr windowText(HWND h) {
  const int n = GetWindowTextLengthW(h);
  std::wstring buf(size_t(n) + 1, L'\0');
  GetWindowTextW(h, buf.data(), n + 1);
  return U16(buf.c_str());
}

std::vector<ustr> lines(uview text) {
  std::vector<ustr> out;
  if (text.empty()) return out;
  size_t from = 0;
  while (from <= text.size()) {
    size_t nl = text.find(u'\n', from);
    size_t end = nl == uview::npos ? text.size() : nl;
    size_t cut = end > from && text[end - 1] == u'\r' ? end - 1 : end;
    out.emplace_back(text.substr(from, cut - from));
    if (nl == uview::npos) break;
    from = nl + 1;
    if (from == text.size()) break;  // a closing line break adds no line
  }
  return out;
}

ustr joinLines(const std::vector<ustr>& l) {
  ustr out;
  for (size_t i = 0; i < l.size(); ++i) out += (i ? u"\r\n" : u"") + l[i];
  return out;
}

// A bitmap from a checked bitmap file image.
HBITMAP bitmapFromBytes(const std::string& bytes) {
  BitmapInfo info;
  if (bytes.empty() || !checkBitmap(bytes, info).empty()) return nullptr;
  const auto* bih = reinterpret_cast<const BITMAPINFO*>(bytes.data() + 14);
  HDC dc = GetDC(nullptr);
  HBITMAP bmp = CreateDIBitmap(dc, &bih->bmiHeader, CBM_INIT, bytes.data() + info.pixelOffset, bih, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return bmp;
}

HBITMAP bitmapFromFile(uview file) {
  ustr f(file);
  return static_cast<HBITMAP>(LoadImageW(nullptr, W(f), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

}  // namespace

// ---- The window ----------------------------------------------------------------------------------

class WinDialog : public DialogWindow {
 public:
  enum class K : uint8_t { Label, Edit, Memo, Button, Check, List, Combo, Image, Radio, Progress, Book, Page, Panel,
                           Splitter, Status, Menu, MenuItem, Grid, Html, Other };
  struct Comp {
    ustr name, cls;
    K kind = K::Other;
    HWND hwnd = nullptr;       // the control (radio group: its frame)
    HWND container = nullptr;  // where children of a page or panel go
    std::vector<HWND> radios;  // radio group buttons
    std::vector<ustr> items;   // radio group items
    int parent = -1;           // the component it sits on; -1 the window
    int book = -1;             // a page's tab book
    ustr hint, picture, bitmapData, html, filename, initialDir, filter = u"All Files|*.*";
    int tag = 0, result = 0, modalResult = 0, browse = 0;  // browse: 0 none, 1 open, 2 save, 3 folder
    int browseEdit = -1;       // keyword FILEBROWSE: the linked edit
    bool isDefault = false, transparent = false, hasColor = false, hasFontColor = false;
    COLORREF color = 0, fontColor = 0;
    LOGFONTW font{};
    HFONT hfont = nullptr;
    HBRUSH brush = nullptr;
    HBITMAP bitmap = nullptr;
    HMENU menu = nullptr;      // main menu: the bar; menu item: its drop-down (when it has items)
    UINT menuId = 0;
    int menuParent = -1;
  };

  WinDialog(bool keyword, uview programPath) : keyword_(keyword) {
    action_ = keyword ? ustr(programPath) : ustr();
    registerClasses();
    hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, L"TCustomDialog", L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                            CW_USEDEFAULT, 400, 300, platform::win32::dialogOwner(), nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    windowFont_ = ncm.lfMessageFont;
    windowHFont_ = CreateFontIndirectW(&windowFont_);
  }

  ~WinDialog() override {
    if (IsWindow(hwnd_)) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
    for (Comp& c : comps_) {
      if (c.hfont) DeleteObject(c.hfont);
      if (c.brush) DeleteObject(c.brush);
      if (c.bitmap) DeleteObject(c.bitmap);
    }
    if (windowHFont_) DeleteObject(windowHFont_);
    if (windowBrush_) DeleteObject(windowBrush_);
  }

  bool ok() const { return hwnd_ != nullptr; }
  HWND hwnd() const { return hwnd_; }
  std::vector<Comp>& comps() { return comps_; }

  uint64_t handle() override { return uint64_t(reinterpret_cast<uintptr_t>(hwnd_)); }
  std::vector<ComponentInfo> components() override {
    std::vector<ComponentInfo> out;
    out.reserve(comps_.size());
    for (const Comp& c : comps_) out.push_back({c.name, c.cls, uint64_t(reinterpret_cast<uintptr_t>(c.hwnd))});
    return out;
  }
  ustr action() override { return action_; }
  void setAction(uview value) override {
    if (action_ == value) return;
    action_ = ustr(value);
    if (actionListener()) actionListener()(name_, action_);
  }
  bool visible() override { return IsWindowVisible(hwnd_) != 0; }

  void show() override {
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
  }

  int showModal(const std::function<bool()>& cancel) override {
    modalResult_ = 0;
    HWND owner = platform::win32::dialogOwner();
    HWND previous = GetForegroundWindow();
    if (owner) EnableWindow(owner, FALSE);
    show();
    modal_ = true;
    while (modalResult_ == 0) {
      if (!IsWindowVisible(hwnd_) || (cancel && cancel())) {
        modalResult_ = 2;
        break;
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      MSG m;
      while (modalResult_ == 0 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
          PostQuitMessage(int(m.wParam));
          modalResult_ = 2;
          break;
        }
        if (IsDialogMessageW(hwnd_, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
    modal_ = false;
    if (owner) EnableWindow(owner, TRUE);
    ShowWindow(hwnd_, SW_HIDE);
    if (previous && IsWindow(previous)) SetForegroundWindow(previous);
    return modalResult_;
  }

  void close(bool withoutHandler) override {
    if (!withoutHandler) setAction(u"2");
    if (modal_) modalResult_ = 2;
    ShowWindow(hwnd_, SW_HIDE);
  }

  // ---- Building -------------------------------------------------------------------------------

  void setName(uview n) { name_ = ustr(n); }

  // Adds a component of a platform class on parent (-1: the window). Returns its index.
  int add(uview name, uview cls, int parent) {
    Comp c;
    c.name = ustr(name);
    c.cls = ustr(cls);
    c.kind = kindOf(cls);
    c.parent = parent;
    c.font = parent >= 0 ? comps_[size_t(parent)].font : windowFont_;
    const int index = int(comps_.size());
    HWND host = parentWindow(parent);
    HINSTANCE hi = GetModuleHandleW(nullptr);
    const HMENU id = HMENU(INT_PTR(kFirstId + index));
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    auto make = [&](DWORD ex, const wchar_t* wc, DWORD style) {
      return CreateWindowExW(ex, wc, L"", child | style, 0, 0, 0, 0, host, id, hi, nullptr);
    };
    switch (c.kind) {
      case K::Label: c.hwnd = make(0, L"STATIC", SS_LEFT | SS_NOTIFY); break;
      case K::Edit: c.hwnd = make(WS_EX_CLIENTEDGE, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL); break;
      case K::Memo:
        c.hwnd = make(WS_EX_CLIENTEDGE, L"EDIT", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
        SetWindowSubclass(c.hwnd, memoKeys, 1, 0);
        break;
      case K::Button: c.hwnd = make(0, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON); break;
      case K::Check: c.hwnd = make(0, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX); break;
      case K::List:
        c.hwnd = make(WS_EX_CLIENTEDGE, L"LISTBOX", WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
        break;
      case K::Combo: c.hwnd = make(0, L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST); break;
      case K::Image: c.hwnd = make(0, L"STATIC", SS_BITMAP | SS_NOTIFY | SS_REALSIZECONTROL); break;
      case K::Radio: c.hwnd = make(0, L"BUTTON", BS_GROUPBOX); break;
      case K::Progress:
        c.hwnd = make(0, PROGRESS_CLASSW, 0);
        SendMessageW(c.hwnd, PBM_SETRANGE32, 0, 100);
        SendMessageW(c.hwnd, PBM_SETSTEP, 1, 0);
        break;
      case K::Book: c.hwnd = make(WS_EX_CONTROLPARENT, WC_TABCONTROLW, WS_TABSTOP | WS_CLIPCHILDREN); break;
      case K::Page:
      case K::Panel:
        c.hwnd = make(WS_EX_CONTROLPARENT, L"TCXContainer", c.kind == K::Panel ? WS_BORDER : 0);
        c.container = c.hwnd;
        break;
      case K::Status: c.hwnd = make(0, STATUSCLASSNAMEW, 0); break;
      case K::Grid:
        c.hwnd = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, LVS_REPORT | LVS_NOCOLUMNHEADER | WS_TABSTOP);
        break;
      case K::Html:
        c.hwnd = make(WS_EX_CLIENTEDGE, L"EDIT", WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL);
        break;
      case K::Menu:
        c.menu = CreateMenu();
        SetMenu(hwnd_, c.menu);
        break;
      case K::MenuItem: break;  // placed by addMenuItem
      case K::Splitter:
      case K::Other: c.hwnd = make(0, L"STATIC", 0); break;
    }
    if (c.hwnd) SendMessageW(c.hwnd, WM_SETFONT, WPARAM(windowHFont_), FALSE);
    comps_.push_back(std::move(c));
    if (comps_.back().kind == K::Page) attachPage(index, parent);
    return index;
  }

  // A menu item under a main menu or another item (parent index).
  void placeMenuItem(int index, int parent, uview caption) {
    Comp& c = comps_[size_t(index)];
    Comp& p = comps_[size_t(parent)];
    c.menuParent = parent;
    c.menuId = UINT(kFirstId + index);
    HMENU into = p.menu;
    if (p.kind == K::MenuItem && !p.menu) {
      // The parent becomes a drop-down: it is replaced by a popup entry of the same caption.
      p.menu = CreatePopupMenu();
      HMENU outer = menuOf(p.menuParent);
      MENUITEMINFOW mi{};
      mi.cbSize = sizeof(mi);
      mi.fMask = MIIM_SUBMENU;
      mi.hSubMenu = p.menu;
      SetMenuItemInfoW(outer, p.menuId, FALSE, &mi);
      into = p.menu;
    }
    ustr text(caption);
    AppendMenuW(into, MF_STRING, c.menuId, W(text));
    DrawMenuBar(hwnd_);
  }
  HMENU menuOf(int index) { return index >= 0 ? comps_[size_t(index)].menu : GetMenu(hwnd_); }

  void setBounds(int index, int l, int t, int w, int h) {
    Comp& c = comps_[size_t(index)];
    if (!c.hwnd || c.kind == K::Page) return;
    MoveWindow(c.hwnd, l, t, w, c.kind == K::Combo ? h + 200 : h, TRUE);
    if (c.kind == K::Radio) layoutRadios(c);
    if (c.kind == K::Book) layoutPages(index);
  }

  // ---- Properties -----------------------------------------------------------------------------

  bool getProperty(int index, uview prop, ustr& v) override {
    if (index < 0) return getWindowProperty(prop, v);
    if (size_t(index) >= comps_.size()) return false;
    Comp& c = comps_[size_t(index)];
    const ustr p = upperAscii(prop);
    if (p == u"NAME") return v = c.name, true;
    if (p == u"LEFT" || p == u"TOP" || p == u"WIDTH" || p == u"HEIGHT") {
      // Asked of the system only here: every call is a round trip to it.
      const RECT r = rectOf(c);
      v = toDecimal(p == u"LEFT" ? r.left : p == u"TOP" ? r.top : p == u"WIDTH" ? r.right - r.left : r.bottom - r.top);
      return true;
    }
    if (p == u"HINT") return v = c.hint, true;
    if (p == u"TAG") return v = toDecimal(c.tag), true;
    if (p == u"VISIBLE") return v = boolText(c.hwnd && (GetWindowLongW(c.hwnd, GWL_STYLE) & WS_VISIBLE)), true;
    if (p == u"ENABLED") return v = boolText(c.hwnd && IsWindowEnabled(c.hwnd)), true;
    if (p == u"COLOR") return c.hwnd ? (v = toDecimal(c.hasColor ? int64_t(c.color) : int64_t(GetSysColor(COLOR_BTNFACE))), true) : false;
    if (p == u"FONT.NAME") return c.hwnd ? (v = U16(c.font.lfFaceName), true) : false;
    if (p == u"FONT.SIZE") return c.hwnd ? (v = toDecimal(pointSize(c.font)), true) : false;
    if (p == u"FONT.COLOR") return c.hwnd ? (v = toDecimal(c.fontColor), true) : false;
    if (p == u"FONT.STYLE") return c.hwnd ? (v = styleText(c.font), true) : false;
    switch (c.kind) {
      case K::Label:
        if (p == u"CAPTION") return v = windowText(c.hwnd), true;
        if (p == u"TRANSPARENT") return v = boolText(c.transparent), true;
        if (p == u"AUTOSIZE") return v = u"True", true;
        break;
      case K::Edit:
      case K::Memo:
      case K::Html:
        if (p == u"TEXT" || p == u"LINES" || p == u"LINES.TEXT") return v = windowText(c.hwnd), true;
        if (c.kind == K::Html && p == u"HTML") return v = c.html, true;
        if (c.kind == K::Edit && p == u"PASSWORDCHAR") {
          auto ch = char16_t(SendMessageW(c.hwnd, EM_GETPASSWORDCHAR, 0, 0));
          return v = ch ? ustr(1, ch) : ustr(), true;
        }
        if (c.kind == K::Memo && p == u"LINECOUNT") return v = toDecimal(int64_t(lines(windowText(c.hwnd)).size())), true;
        if (c.kind == K::Memo && p == u"CHARCOUNT") return v = toDecimal(int64_t(windowText(c.hwnd).size())), true;
        if (p == u"LOADFROMFILE" || p == u"SAVETOFILE") return v.clear(), true;
        break;
      case K::Button:
        if (p == u"CAPTION") return v = windowText(c.hwnd), true;
        if (p == u"MODALRESULT") return v = toDecimal(c.modalResult), true;
        if (p == u"DEFAULT") return v = boolText(c.isDefault), true;
        if (c.cls == u"tCXButton" || equalsNoCaseAscii(c.cls, u"tCXButton")) {
          if (p == u"FILENAME") return v = c.filename, true;
          if (p == u"INITIALDIR") return v = c.initialDir, true;
          if (p == u"FILTER") return v = c.filter, true;
          if (p == u"BITMAPDATA") return v = c.bitmapData, true;
          if (p == u"DOBROWSE") return v = u"False", true;
          if (p == u"LOADBITMAP") return v.clear(), true;
          if (p == u"BROWSESTYLE") return v = c.browse == 2 ? u"fbSave" : c.browse == 3 ? u"fbFolder" : u"fbOpen", true;
        }
        break;
      case K::Check:
        if (p == u"CAPTION") return v = windowText(c.hwnd), true;
        if (p == u"CHECKED") return v = boolText(SendMessageW(c.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED), true;
        break;
      case K::List: {
        const bool multi = GetWindowLongW(c.hwnd, GWL_STYLE) & LBS_EXTENDEDSEL;
        if (p == u"ITEMS" || p == u"ITEMS.TEXT" || p == u"ITEMS.STRINGS" || (p == u"TEXT" && isCx(c)))
          return v = joinLines(listItems(c)), true;
        if (p == u"ITEMINDEX" || p == u"SELECTEDINDEX")
          return v = toDecimal(int64_t(SendMessageW(c.hwnd, multi ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0))), true;
        if (p == u"MULTISELECT") return v = boolText(multi), true;
        if (p == u"SELECTEDITEMS") {
          auto items = listItems(c);
          std::vector<ustr> sel;
          for (size_t i = 0; i < items.size(); ++i)
            if (SendMessageW(c.hwnd, LB_GETSEL, i, 0) > 0) sel.push_back(items[i]);
          return v = joinLines(sel), true;
        }
        if (p == u"SCROLLWIDTH") return v = toDecimal(SendMessageW(c.hwnd, LB_GETHORIZONTALEXTENT, 0, 0)), true;
        break;
      }
      case K::Combo:
        if (p == u"ITEMS" || p == u"ITEMS.TEXT" || p == u"ITEMS.STRINGS" || p == u"LISTTEXT") return v = joinLines(comboItems(c)), true;
        if (p == u"ITEMINDEX") return v = toDecimal(SendMessageW(c.hwnd, CB_GETCURSEL, 0, 0)), true;
        if (p == u"TEXT") return v = windowText(c.hwnd), true;
        if (p == u"DROPPEDDOWN") return v = boolText(SendMessageW(c.hwnd, CB_GETDROPPEDSTATE, 0, 0)), true;
        break;
      case K::Radio:
        if (p == u"CAPTION") return v = windowText(c.hwnd), true;
        if (p == u"ITEMS" || p == u"ITEMS.TEXT" || p == u"ITEMS.STRINGS" || (p == u"TEXT" && isCx(c)))
          return v = joinLines(c.items), true;
        if (p == u"ITEMINDEX") return v = toDecimal(radioIndex(c)), true;
        if (p == u"SELECTEDITEM") {
          int i = radioIndex(c);
          return v = i >= 0 ? c.items[size_t(i)] : ustr(), true;
        }
        break;
      case K::Progress:
        if (p == u"POSITION") return v = toDecimal(SendMessageW(c.hwnd, PBM_GETPOS, 0, 0)), true;
        if (p == u"MIN") return v = toDecimal(SendMessageW(c.hwnd, PBM_GETRANGE, TRUE, 0)), true;
        if (p == u"MAX") return v = toDecimal(SendMessageW(c.hwnd, PBM_GETRANGE, FALSE, 0)), true;
        if (p == u"STEP") return v = toDecimal(step(c)), true;
        break;
      case K::Book:
        if (p == u"ACTIVEPAGEINDEX") return v = toDecimal(TabCtrl_GetCurSel(c.hwnd)), true;
        break;
      case K::Page:
        if (p == u"CAPTION") return v = pageCaption(index), true;
        if (p == u"PAGEINDEX") return v = toDecimal(pageIndex(index)), true;
        break;
      case K::Panel:
      case K::Status:
        if (p == u"CAPTION" || p == u"SIMPLETEXT") return v = windowText(c.hwnd), true;
        break;
      case K::Image:
        if (p == u"BITMAPDATA") return v = c.bitmapData, true;
        if (p == u"LOADIMAGE") return v.clear(), true;
        break;
      case K::MenuItem:
        if (p == u"CAPTION") return v = menuCaption(c), true;
        if (p == u"BITMAPDATA") return v = c.bitmapData, true;
        if (p == u"LOADBITMAP") return v.clear(), true;
        break;
      case K::Grid:
        if (p == u"SAVETOCSV") return v = gridCsv(c), true;
        if (p == u"LOADFROMCSV") return v.clear(), true;
        break;
      default: break;
    }
    return false;
  }

  bool setProperty(int index, uview prop, uview v) override {
    if (index < 0) return setWindowProperty(prop, v);
    if (size_t(index) >= comps_.size()) return false;
    Comp& c = comps_[size_t(index)];
    const ustr p = upperAscii(prop);
    const int n = vars::MyStrToInt(v);
    const bool yes = equalsNoCaseAscii(v, u"TRUE");
    if (p == u"LEFT" || p == u"TOP" || p == u"WIDTH" || p == u"HEIGHT") {
      if (!c.hwnd) return false;
      RECT r = rectOf(c);
      int l = r.left, t = r.top, w = r.right - r.left, h = r.bottom - r.top;
      (p == u"LEFT" ? l : p == u"TOP" ? t : p == u"WIDTH" ? w : h) = n;
      setBounds(index, l, t, w, c.kind == K::Combo ? h - 200 : h);
      return true;
    }
    if (p == u"HINT") return c.hint = ustr(v), tooltip(c), true;
    if (p == u"TAG") return c.tag = n, true;
    if (p == u"NAME") return c.name = ustr(v), true;
    if (p == u"VISIBLE") return c.hwnd ? (ShowWindow(c.hwnd, yes ? SW_SHOWNA : SW_HIDE), true) : false;
    if (p == u"ENABLED") return c.hwnd ? (EnableWindow(c.hwnd, yes), true) : false;
    if (p == u"FOCUS") return c.hwnd ? (SetFocus(c.hwnd), true) : false;
    if (p == u"COLOR") {
      if (!c.hwnd) return false;
      c.hasColor = true;
      c.color = COLORREF(n);
      if (c.brush) DeleteObject(c.brush);
      c.brush = CreateSolidBrush(c.color);
      InvalidateRect(c.hwnd, nullptr, TRUE);
      return true;
    }
    if (p.starts_with(u"FONT.")) {
      if (!c.hwnd) return false;
      if (p == u"FONT.NAME") {
        ustr name(v.substr(0, 31));
        wcscpy(c.font.lfFaceName, W(name));
      } else if (p == u"FONT.SIZE") {
        c.font.lfHeight = -MulDiv(n, 96, 72);
      } else if (p == u"FONT.HEIGHT") {
        c.font.lfHeight = n;
      } else if (p == u"FONT.COLOR") {
        c.hasFontColor = true;
        c.fontColor = COLORREF(n);
      } else if (p == u"FONT.STYLE") {
        c.font.lfWeight = contains(v, u"fsBold") ? FW_BOLD : FW_NORMAL;
        c.font.lfItalic = contains(v, u"fsItalic");
        c.font.lfUnderline = contains(v, u"fsUnderline");
        c.font.lfStrikeOut = contains(v, u"fsStrikeOut");
      } else {
        return false;
      }
      applyFont(c);
      return true;
    }
    switch (c.kind) {
      case K::Label:
        if (p == u"CAPTION") return setText(c.hwnd, v), fitLabel(c), true;
        if (p == u"TRANSPARENT") return c.transparent = yes, InvalidateRect(c.hwnd, nullptr, TRUE), true;
        if (p == u"AUTOSIZE") return true;
        break;
      case K::Edit:
      case K::Memo:
      case K::Html:
        if (p == u"TEXT" || p == u"LINES" || p == u"LINES.TEXT" || p == u"LINES.STRINGS") return setText(c.hwnd, crlf(v)), true;
        if (c.kind == K::Html && p == u"HTML") return c.html = ustr(v), setText(c.hwnd, crlf(v)), true;
        if (c.kind == K::Edit && p == u"PASSWORDCHAR") {
          SendMessageW(c.hwnd, EM_SETPASSWORDCHAR, v.empty() ? 0 : WPARAM(v[0]), 0);
          InvalidateRect(c.hwnd, nullptr, TRUE);
          return true;
        }
        if (c.kind == K::Memo && p == u"LOADFROMFILE") return loadText(c, v);
        if (c.kind == K::Memo && p == u"SAVETOFILE") return saveText(c, v);
        break;
      case K::Button:
        if (p == u"CAPTION") return setText(c.hwnd, v), true;
        if (p == u"MODALRESULT") return c.modalResult = n, true;
        if (p == u"DEFAULT") return setDefault(c, yes), true;
        if (p == u"LOADBITMAP" || p == u"GLYPH") return setGlyph(c, bitmapFromFile(v)), true;
        if (p == u"BITMAPDATA") return c.bitmapData = ustr(v), setGlyph(c, bitmapFromBytes(bitmapDataBytes(v))), true;
        if (p == u"FILENAME") return c.filename = ustr(v), true;
        if (p == u"INITIALDIR") return c.initialDir = ustr(v), true;
        if (p == u"FILTER") return c.filter = ustr(v), true;
        if (p == u"BROWSESTYLE") {
          c.browse = equalsNoCaseAscii(v, u"fbSave") ? 2 : equalsNoCaseAscii(v, u"fbFolder") ? 3 : 1;
          return true;
        }
        if (p == u"DOBROWSE") {
          if (yes) runBrowse(c);
          return true;
        }
        break;
      case K::Check:
        if (p == u"CAPTION") return setText(c.hwnd, v), true;
        if (p == u"CHECKED") return SendMessageW(c.hwnd, BM_SETCHECK, yes ? BST_CHECKED : BST_UNCHECKED, 0), true;
        break;
      case K::List:
        if (p == u"ITEMS" || p == u"ITEMS.TEXT" || p == u"ITEMS.STRINGS" || (p == u"TEXT" && isCx(c))) {
          SendMessageW(c.hwnd, LB_RESETCONTENT, 0, 0);
          for (ustr& s : lines(v)) SendMessageW(c.hwnd, LB_ADDSTRING, 0, LPARAM(W(s)));
          fitScrollWidth(c);
          return true;
        }
        if (p == u"ITEMINDEX" || p == u"SELECTEDINDEX") {
          if (GetWindowLongW(c.hwnd, GWL_STYLE) & LBS_EXTENDEDSEL) {
            SendMessageW(c.hwnd, LB_SETSEL, FALSE, -1);
            if (n >= 0) SendMessageW(c.hwnd, LB_SETSEL, TRUE, n);
            SendMessageW(c.hwnd, LB_SETCARETINDEX, n, FALSE);
          } else {
            SendMessageW(c.hwnd, LB_SETCURSEL, n, 0);
          }
          return true;
        }
        if (p == u"MULTISELECT") return setMultiSelect(index, yes), true;
        if (p == u"SCROLLWIDTH") return SendMessageW(c.hwnd, LB_SETHORIZONTALEXTENT, n, 0), true;
        break;
      case K::Combo:
        if (p == u"ITEMS" || p == u"ITEMS.TEXT" || p == u"ITEMS.STRINGS" || p == u"LISTTEXT") {
          SendMessageW(c.hwnd, CB_RESETCONTENT, 0, 0);
          for (ustr& s : lines(v)) SendMessageW(c.hwnd, CB_ADDSTRING, 0, LPARAM(W(s)));
          return true;
        }
        if (p == u"ITEMINDEX") return SendMessageW(c.hwnd, CB_SETCURSEL, n, 0), true;
        if (p == u"TEXT") {
          ustr s(v);
          SendMessageW(c.hwnd, CB_SETCURSEL, SendMessageW(c.hwnd, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(W(s))), 0);
          return true;
        }
        break;
      case K::Radio:
        if (p == u"CAPTION") return setText(c.hwnd, v), true;
        if (p == u"ITEMS" || p == u"ITEMS.TEXT" || p == u"ITEMS.STRINGS" || (p == u"TEXT" && isCx(c))) {
          const int keep = radioIndex(c);
          c.items = lines(v);
          rebuildRadios(index);
          setRadioIndex(c, keep);
          return true;
        }
        if (p == u"ITEMINDEX") return setRadioIndex(c, n), true;
        break;
      case K::Progress:
        if (p == u"POSITION") return SendMessageW(c.hwnd, PBM_SETPOS, n, 0), true;
        if (p == u"MIN" || p == u"MAX") {
          int lo = int(SendMessageW(c.hwnd, PBM_GETRANGE, TRUE, 0)), hi = int(SendMessageW(c.hwnd, PBM_GETRANGE, FALSE, 0));
          (p == u"MIN" ? lo : hi) = n;
          SendMessageW(c.hwnd, PBM_SETRANGE32, lo, hi);
          return true;
        }
        if (p == u"STEP") return steps_[c.hwnd] = n, SendMessageW(c.hwnd, PBM_SETSTEP, n, 0), true;
        break;
      case K::Book:
        if (p == u"ACTIVEPAGEINDEX") return selectPage(index, n), true;
        break;
      case K::Page:
        if (p == u"CAPTION") return setPageCaption(index, v), true;
        break;
      case K::Panel:
        if (p == u"CAPTION") return setText(c.hwnd, v), true;
        break;
      case K::Status:
        if (p == u"SIMPLETEXT" || p == u"CAPTION") return setText(c.hwnd, v), true;
        break;
      case K::Image:
        if (p == u"LOADIMAGE" || p == u"PICTURENAME") return setPicture(c, v), true;
        if (p == u"BITMAPDATA") return c.bitmapData = ustr(v), setImage(c, bitmapFromBytes(bitmapDataBytes(v))), true;
        break;
      case K::MenuItem:
        if (p == u"CAPTION") return setMenuCaption(c, v), true;
        if (p == u"LOADBITMAP") return setMenuBitmap(c, bitmapFromFile(v)), true;
        if (p == u"BITMAPDATA") return c.bitmapData = ustr(v), setMenuBitmap(c, bitmapFromBytes(bitmapDataBytes(v))), true;
        break;
      case K::Grid:
        if (p == u"LOADFROMCSV") return loadCsv(c, v), true;
        break;
      default: break;
    }
    return false;
  }

  // ---- Keyword-notation links --------------------------------------------------------------

  Comp& comp(int i) { return comps_[size_t(i)]; }
  void setResult(int index, int result) { comps_[size_t(index)].result = result; }
  void setPictureData(int index, const std::string& bytes) {
    Comp& c = comps_[size_t(index)];
    if (c.kind == K::Image) setImage(c, bitmapFromBytes(bytes));
    if (c.kind == K::Button) setGlyph(c, bitmapFromBytes(bytes));
  }
  void keywordMenu(const KwMenu& m) {
    HMENU bar = GetMenu(hwnd_);
    if (!bar) {
      bar = CreateMenu();
      SetMenu(hwnd_, bar);
    }
    HMENU drop = CreatePopupMenu();
    for (const KwMenu::Item& it : m.items) {
      const UINT id = nextMenuId_++;
      menuResults_[id] = it.result;
      ustr text = it.caption;
      AppendMenuW(drop, MF_STRING, id, W(text));
    }
    ustr caption = m.caption;
    AppendMenuW(bar, MF_POPUP, UINT_PTR(drop), W(caption));
    DrawMenuBar(hwnd_);
  }

 private:
  static const char16_t* boolText(bool b) { return b ? u"True" : u"False"; }
  static bool isCx(const Comp& c) { return c.cls.size() > 3 && (c.cls[0] == u't' || c.cls[0] == u'T') && c.cls[1] == u'C' && c.cls[2] == u'X'; }
  static ustr crlf(uview v) { return joinLines(lines(v)); }
  static void setText(HWND h, uview v) {
    ustr s(v);
    SetWindowTextW(h, W(s));
  }
  static int pointSize(const LOGFONTW& f) { return f.lfHeight < 0 ? MulDiv(-f.lfHeight, 72, 96) : f.lfHeight; }
  static ustr styleText(const LOGFONTW& f) {
    ustr s;
    auto add = [&](bool on, uview n) {
      if (on) s += (s.empty() ? u"" : u",") + ustr(n);
    };
    add(f.lfWeight >= FW_BOLD, u"fsBold");
    add(f.lfItalic, u"fsItalic");
    add(f.lfUnderline, u"fsUnderline");
    add(f.lfStrikeOut, u"fsStrikeOut");
    return u"[" + s + u"]";
  }

  static K kindOf(uview cls) {
    static const std::pair<const char16_t*, K> kMap[] = {
        {u"TLabel", K::Label},         {u"TEdit", K::Edit},           {u"TMemo", K::Memo},
        {u"tCXMemo", K::Memo},         {u"TBitBtn", K::Button},       {u"tCXButton", K::Button},
        {u"TCheckBox", K::Check},      {u"TListBox", K::List},        {u"tCXListBox", K::List},
        {u"TComboBox", K::Combo},      {u"tCXComboBox", K::Combo},    {u"TImage", K::Image},
        {u"tCXImage", K::Image},       {u"TRadioGroup", K::Radio},    {u"tCXRadioGroup", K::Radio},
        {u"TProgressBar", K::Progress}, {u"TPageControl", K::Book},   {u"TTabSheet", K::Page},
        {u"TPanel", K::Panel},         {u"TSplitter", K::Splitter},   {u"TStatusBar", K::Status},
        {u"tCXMainMenu", K::Menu},     {u"tCXMenuItem", K::MenuItem}, {u"tCXStringGrid", K::Grid},
        {u"tCXHTMLViewer", K::Html},
    };
    for (const auto& [name, k] : kMap)
      if (equalsNoCaseAscii(name, cls)) return k;
    return K::Other;
  }

  HWND parentWindow(int parent) {
    for (int p = parent; p >= 0; p = comps_[size_t(p)].parent)
      if (comps_[size_t(p)].container) return comps_[size_t(p)].container;
    return hwnd_;
  }

  RECT rectOf(const Comp& c) {
    RECT r = {0, 0, 0, 0};
    if (!c.hwnd) return r;
    GetWindowRect(c.hwnd, &r);
    MapWindowPoints(nullptr, GetParent(c.hwnd), reinterpret_cast<POINT*>(&r), 2);
    if (c.kind == K::Combo) {
      RECT closed;
      SendMessageW(c.hwnd, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&closed));
      r.bottom = r.top + int(SendMessageW(c.hwnd, CB_GETITEMHEIGHT, WPARAM(-1), 0)) + 6 + 200;
    }
    return r;
  }

  void applyFont(Comp& c) {
    if (c.hfont) DeleteObject(c.hfont);
    c.hfont = CreateFontIndirectW(&c.font);
    SendMessageW(c.hwnd, WM_SETFONT, WPARAM(c.hfont), TRUE);
    for (HWND r : c.radios) SendMessageW(r, WM_SETFONT, WPARAM(c.hfont), TRUE);
    if (c.kind == K::Label) fitLabel(c);
    InvalidateRect(c.hwnd, nullptr, TRUE);
  }

  // A label sizes itself to its caption.
  void fitLabel(Comp& c) {
    HDC dc = GetDC(c.hwnd);
    HGDIOBJ old = SelectObject(dc, HFONT(SendMessageW(c.hwnd, WM_GETFONT, 0, 0)));
    ustr text = windowText(c.hwnd);
    RECT r = {0, 0, 0, 0};
    DrawTextW(dc, W(text), -1, &r, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(c.hwnd, dc);
    SetWindowPos(c.hwnd, nullptr, 0, 0, r.right + 1, r.bottom > 0 ? r.bottom : 13, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void fitScrollWidth(Comp& c) {
    HDC dc = GetDC(c.hwnd);
    HGDIOBJ old = SelectObject(dc, HFONT(SendMessageW(c.hwnd, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (ustr& s : listItems(c)) {
      SIZE sz;
      if (GetTextExtentPoint32W(dc, W(s), int(s.size()), &sz) && sz.cx > widest) widest = sz.cx;
    }
    SelectObject(dc, old);
    ReleaseDC(c.hwnd, dc);
    SendMessageW(c.hwnd, LB_SETHORIZONTALEXTENT, widest + 2, 0);
  }

  static std::vector<ustr> itemsOf(HWND h, UINT count, UINT len, UINT get) {
    std::vector<ustr> out;
    const int n = int(SendMessageW(h, count, 0, 0));
    for (int i = 0; i < n; ++i) {
      const int l = int(SendMessageW(h, len, i, 0));
      std::wstring buf(size_t(l > 0 ? l : 0) + 1, L'\0');
      SendMessageW(h, get, i, LPARAM(buf.data()));
      out.push_back(U16(buf.c_str()));
    }
    return out;
  }
  static std::vector<ustr> listItems(const Comp& c) { return itemsOf(c.hwnd, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT); }
  static std::vector<ustr> comboItems(const Comp& c) { return itemsOf(c.hwnd, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT); }

  // Multiple selection is a creation style: the list is made again with the same items and place.
  void setMultiSelect(int index, bool multi) {
    Comp& c = comps_[size_t(index)];
    const bool now = GetWindowLongW(c.hwnd, GWL_STYLE) & LBS_EXTENDEDSEL;
    if (now == multi) return;
    auto items = listItems(c);
    RECT r = rectOf(c);
    HWND parent = GetParent(c.hwnd);
    DWORD style = DWORD(GetWindowLongW(c.hwnd, GWL_STYLE));
    style = multi ? (style | LBS_EXTENDEDSEL) : (style & ~DWORD(LBS_EXTENDEDSEL));
    HWND fresh = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 parent, HMENU(INT_PTR(kFirstId + index)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(fresh, WM_SETFONT, SendMessageW(c.hwnd, WM_GETFONT, 0, 0), FALSE);
    DestroyWindow(c.hwnd);
    c.hwnd = fresh;
    for (ustr& s : items) SendMessageW(fresh, LB_ADDSTRING, 0, LPARAM(W(s)));
    fitScrollWidth(c);
  }

  int radioIndex(const Comp& c) {
    for (size_t i = 0; i < c.radios.size(); ++i)
      if (SendMessageW(c.radios[i], BM_GETCHECK, 0, 0) == BST_CHECKED) return int(i);
    return -1;
  }
  void setRadioIndex(Comp& c, int n) {
    for (size_t i = 0; i < c.radios.size(); ++i)
      SendMessageW(c.radios[i], BM_SETCHECK, int(i) == n ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  void rebuildRadios(int index) {
    Comp& c = comps_[size_t(index)];
    for (HWND r : c.radios) DestroyWindow(r);
    c.radios.clear();
    HWND parent = GetParent(c.hwnd);
    for (size_t i = 0; i < c.items.size(); ++i) {
      HWND r = CreateWindowExW(0, L"BUTTON", W(c.items[i]), WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0),
                               0, 0, 0, 0, parent, HMENU(INT_PTR(kFirstId + index)), GetModuleHandleW(nullptr), nullptr);
      SendMessageW(r, WM_SETFONT, SendMessageW(c.hwnd, WM_GETFONT, 0, 0), FALSE);
      SetWindowPos(r, c.hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      c.radios.push_back(r);
    }
    layoutRadios(c);
  }
  void layoutRadios(Comp& c) {
    if (c.radios.empty()) return;
    RECT r = rectOf(c);
    const int top = r.top + 16, each = ((r.bottom - r.top) - 20) / int(c.radios.size());
    for (size_t i = 0; i < c.radios.size(); ++i)
      MoveWindow(c.radios[i], r.left + 8, top + int(i) * (each > 0 ? each : 0), (r.right - r.left) - 16, each > 20 ? 20 : (each > 0 ? each : 0), TRUE);
  }

  // ---- Tab books ------------------------------------------------------------------------------

  std::vector<int> pagesOf(int book) {
    std::vector<int> out;
    for (size_t i = 0; i < comps_.size(); ++i)
      if (comps_[i].kind == K::Page && comps_[i].book == book) out.push_back(int(i));
    return out;
  }
  int pageIndex(int page) {
    auto pages = pagesOf(comps_[size_t(page)].book);
    for (size_t i = 0; i < pages.size(); ++i)
      if (pages[i] == page) return int(i);
    return -1;
  }
  void attachPage(int page, int book) {
    Comp& p = comps_[size_t(page)];
    if (book < 0 || comps_[size_t(book)].kind != K::Book) {
      p.book = -1;
      return;
    }
    p.book = book;
    // Pages are children of the book's parent, laid over the book's display area.
    SetParent(p.hwnd, GetParent(comps_[size_t(book)].hwnd));
    SetWindowPos(p.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    TCITEMW ti = {};
    ti.mask = TCIF_TEXT;
    ti.pszText = const_cast<wchar_t*>(L"");
    const int at = int(pagesOf(book).size()) - 1;
    TabCtrl_InsertItem(comps_[size_t(book)].hwnd, at, &ti);
    layoutPages(book);
    selectPage(book, at);
  }
  ustr pageCaption(int page) {
    const Comp& p = comps_[size_t(page)];
    if (p.book < 0) return ustr();
    wchar_t buf[256] = {};
    TCITEMW ti = {};
    ti.mask = TCIF_TEXT;
    ti.pszText = buf;
    ti.cchTextMax = 255;
    TabCtrl_GetItem(comps_[size_t(p.book)].hwnd, pageIndex(page), &ti);
    return U16(buf);
  }
  void setPageCaption(int page, uview caption) {
    const Comp& p = comps_[size_t(page)];
    if (p.book < 0) return;
    ustr text(caption);
    TCITEMW ti = {};
    ti.mask = TCIF_TEXT;
    ti.pszText = const_cast<wchar_t*>(W(text));
    TabCtrl_SetItem(comps_[size_t(p.book)].hwnd, pageIndex(page), &ti);
    layoutPages(p.book);
  }
  void layoutPages(int book) {
    HWND tab = comps_[size_t(book)].hwnd;
    RECT r;
    GetWindowRect(tab, &r);
    MapWindowPoints(nullptr, GetParent(tab), reinterpret_cast<POINT*>(&r), 2);
    RECT inner = r;
    TabCtrl_AdjustRect(tab, FALSE, &inner);
    for (int p : pagesOf(book))
      MoveWindow(comps_[size_t(p)].hwnd, inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top, TRUE);
  }

 public:
  void selectPage(int book, int n) {
    auto pages = pagesOf(book);
    if (n < 0 || size_t(n) >= pages.size()) return;
    TabCtrl_SetCurSel(comps_[size_t(book)].hwnd, n);
    showActivePage(book);
  }
  void showActivePage(int book) {
    const int sel = TabCtrl_GetCurSel(comps_[size_t(book)].hwnd);
    auto pages = pagesOf(book);
    for (size_t i = 0; i < pages.size(); ++i) ShowWindow(comps_[size_t(pages[i])].hwnd, int(i) == sel ? SW_SHOWNA : SW_HIDE);
  }
  void fillBook(int index) {
    RECT r;
    GetClientRect(hwnd_, &r);
    MoveWindow(comps_[size_t(index)].hwnd, 0, 0, r.right, r.bottom, TRUE);
    layoutPages(index);
    fillBooks_.push_back(index);
  }
  void setDefault(Comp& c, bool on) {
    c.isDefault = on;
    SendMessageW(c.hwnd, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    if (on) SendMessageW(hwnd_, DM_SETDEFID, GetDlgCtrlID(c.hwnd), 0);
  }

 private:
  int step(const Comp& c) {
    auto it = steps_.find(c.hwnd);
    return it == steps_.end() ? 1 : it->second;
  }

  void setGlyph(Comp& c, HBITMAP b) {
    if (!b) return;
    if (c.bitmap) DeleteObject(c.bitmap);
    c.bitmap = b;
    SendMessageW(c.hwnd, BM_SETIMAGE, IMAGE_BITMAP, LPARAM(b));
  }
  void setImage(Comp& c, HBITMAP b) {
    if (!b) return;
    HBITMAP old = c.bitmap;
    c.bitmap = b;
    SendMessageW(c.hwnd, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(b));
    if (old) DeleteObject(old);
  }
  void setPicture(Comp& c, uview file) {
    c.picture = ustr(file);
    setImage(c, bitmapFromFile(file));
  }

  void tooltip(Comp& c) {
    if (!c.hwnd) return;
    if (!tips_) {
      tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    TTTOOLINFOW ti = {};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = hwnd_;
    ti.uId = UINT_PTR(c.hwnd);
    SendMessageW(tips_, TTM_DELTOOLW, 0, LPARAM(&ti));
    if (c.hint.empty()) return;  // tooltips only for a hint that is not empty
    ti.lpszText = const_cast<wchar_t*>(W(c.hint));
    SendMessageW(tips_, TTM_ADDTOOLW, 0, LPARAM(&ti));
  }

  ustr menuCaption(const Comp& c) {
    wchar_t buf[256] = {};
    GetMenuStringW(menuOf(c.menuParent), c.menuId, buf, 255, MF_BYCOMMAND);
    return U16(buf);
  }
  void setMenuCaption(Comp& c, uview v) {
    ustr text(v);
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof(mi);
    mi.fMask = MIIM_STRING;
    mi.dwTypeData = const_cast<wchar_t*>(W(text));
    SetMenuItemInfoW(menuOf(c.menuParent), c.menuId, FALSE, &mi);
    DrawMenuBar(hwnd_);
  }
  void setMenuBitmap(Comp& c, HBITMAP b) {
    if (c.bitmap) DeleteObject(c.bitmap);
    c.bitmap = b;
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof(mi);
    mi.fMask = MIIM_BITMAP;
    mi.hbmpItem = b;
    SetMenuItemInfoW(menuOf(c.menuParent), c.menuId, FALSE, &mi);
  }

  // Comma text: items separated by commas; an item with a comma, blank or quote is quoted.
  static std::vector<ustr> commaSplit(uview line) {
    std::vector<ustr> out;
    size_t i = 0;
    while (i <= line.size()) {
      ustr cell;
      if (i < line.size() && line[i] == u'"') {
        ++i;
        while (i < line.size()) {
          if (line[i] == u'"') {
            if (i + 1 < line.size() && line[i + 1] == u'"') {
              cell += u'"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          cell += line[i++];
        }
        while (i < line.size() && line[i] != u',') ++i;
      } else {
        while (i < line.size() && line[i] != u',') cell += line[i++];
      }
      out.push_back(cell);
      if (i >= line.size()) break;
      ++i;
    }
    return out;
  }
  void loadCsv(Comp& c, uview text) {
    ListView_DeleteAllItems(c.hwnd);
    while (ListView_DeleteColumn(c.hwnd, 0)) {
    }
    auto rows = lines(text);
    size_t cols = 0;
    std::vector<std::vector<ustr>> cells;
    for (ustr& r : rows) {
      cells.push_back(commaSplit(r));
      cols = cells.back().size() > cols ? cells.back().size() : cols;
    }
    for (size_t j = 0; j < cols; ++j) {
      LVCOLUMNW col = {};
      col.mask = LVCF_WIDTH;
      col.cx = 64;
      ListView_InsertColumn(c.hwnd, int(j), &col);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
      LVITEMW it = {};
      it.mask = LVIF_TEXT;
      it.iItem = int(i);
      it.pszText = const_cast<wchar_t*>(cells[i].empty() ? L"" : W(cells[i][0]));
      ListView_InsertItem(c.hwnd, &it);
      for (size_t j = 1; j < cells[i].size(); ++j) ListView_SetItemText(c.hwnd, int(i), int(j), const_cast<wchar_t*>(W(cells[i][j])));
    }
  }
  ustr gridCsv(const Comp& c) {
    const int rows = ListView_GetItemCount(c.hwnd);
    HWND header = ListView_GetHeader(c.hwnd);
    const int cols = header ? Header_GetItemCount(header) : 0;
    std::vector<ustr> out;
    for (int i = 0; i < rows; ++i) {
      ustr line;
      for (int j = 0; j < cols; ++j) {
        wchar_t buf[1024] = {};
        ListView_GetItemText(c.hwnd, i, j, buf, 1023);
        ustr cell = U16(buf);
        bool quote = cell.empty() ? false : cell.find_first_of(u", \"") != ustr::npos;
        if (quote) cell = u"\"" + replaceAll(cell, u"\"", u"\"\"") + u"\"";
        line += (j ? u"," : u"") + cell;
      }
      out.push_back(line);
    }
    return joinLines(out);
  }

  bool loadText(Comp& c, uview file) {
    ustr f(file);
    HANDLE h = CreateFileW(W(f), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::string bytes;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof(buf), &got, nullptr) && got) bytes.append(buf, got);
    CloseHandle(h);
    setText(c.hwnd, crlf(bytes.starts_with("\xEF\xBB\xBF") ? fromUtf8(bytes.substr(3)) : platform::fromAnsi(bytes)));
    return true;
  }
  bool saveText(Comp& c, uview file) {
    ustr f(file);
    std::string bytes = platform::toAnsi(windowText(c.hwnd));
    HANDLE h = CreateFileW(W(f), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(h);
    return true;
  }

 public:
  void runBrowse(Comp& c);

  // ---- Window properties ------------------------------------------------------------------

  bool getWindowProperty(uview prop, ustr& v) {
    const ustr p = upperAscii(prop);
    RECT r, cr;
    GetWindowRect(hwnd_, &r);
    GetClientRect(hwnd_, &cr);
    if (p == u"NAME") return v = name_, true;
    if (p == u"CAPTION") return v = windowText(hwnd_), true;
    if (p == u"LEFT") return v = toDecimal(r.left), true;
    if (p == u"TOP") return v = toDecimal(r.top), true;
    if (p == u"WIDTH") return v = toDecimal(r.right - r.left), true;
    if (p == u"HEIGHT") return v = toDecimal(r.bottom - r.top), true;
    if (p == u"CLIENTWIDTH") return v = toDecimal(cr.right), true;
    if (p == u"CLIENTHEIGHT") return v = toDecimal(cr.bottom), true;
    if (p == u"VISIBLE") return v = boolText(IsWindowVisible(hwnd_)), true;
    if (p == u"HINT") return v = action_, true;
    if (p == u"TAG") return v = toDecimal(tag_), true;
    if (p == u"MODALRESULT") return v = toDecimal(modalResult_), true;
    if (p == u"COLOR") return v = toDecimal(hasColor_ ? int64_t(color_) : int64_t(GetSysColor(COLOR_BTNFACE))), true;
    if (p == u"ONTASKBAR") return v = boolText(GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_APPWINDOW), true;
    if (p == u"LOADICON") return v = iconLoaded_ ? u"Loaded" : u"", true;
    if (p == u"FONT.NAME") return v = U16(windowFont_.lfFaceName), true;
    if (p == u"FONT.SIZE") return v = toDecimal(pointSize(windowFont_)), true;
    if (p == u"FONT.STYLE") return v = styleText(windowFont_), true;
    return false;
  }

  bool setWindowProperty(uview prop, uview v) {
    const ustr p = upperAscii(prop);
    const int n = vars::MyStrToInt(v);
    RECT r;
    GetWindowRect(hwnd_, &r);
    int l = r.left, t = r.top, w = r.right - r.left, h = r.bottom - r.top;
    if (p == u"CAPTION") return setText(hwnd_, v), true;
    if (p == u"LEFT" || p == u"TOP" || p == u"WIDTH" || p == u"HEIGHT") {
      (p == u"LEFT" ? l : p == u"TOP" ? t : p == u"WIDTH" ? w : h) = n;
      MoveWindow(hwnd_, l, t, w, h, TRUE);
      return true;
    }
    if (p == u"CLIENTWIDTH" || p == u"CLIENTHEIGHT") {
      RECT cr;
      GetClientRect(hwnd_, &cr);
      (p == u"CLIENTWIDTH" ? w : h) += n - (p == u"CLIENTWIDTH" ? cr.right : cr.bottom);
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
      if (on) SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, 0);
      return true;
    }
    if (p == u"LOADICON") {
      ustr f(v);
      HICON icon = static_cast<HICON>(LoadImageW(nullptr, W(f), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
      if (!icon) return false;
      SendMessageW(hwnd_, WM_SETICON, ICON_BIG, LPARAM(icon));
      SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, LPARAM(icon));
      iconLoaded_ = true;
      return true;
    }
    if (p.starts_with(u"FONT.")) {
      if (p == u"FONT.NAME") {
        ustr name(v.substr(0, 31));
        wcscpy(windowFont_.lfFaceName, W(name));
      } else if (p == u"FONT.SIZE") {
        windowFont_.lfHeight = -MulDiv(n, 96, 72);
      } else if (p == u"FONT.HEIGHT") {
        windowFont_.lfHeight = n;
      } else if (p == u"FONT.STYLE") {
        windowFont_.lfWeight = contains(v, u"fsBold") ? FW_BOLD : FW_NORMAL;
        windowFont_.lfItalic = contains(v, u"fsItalic");
      } else {
        return true;
      }
      HFONT f = CreateFontIndirectW(&windowFont_);
      // Controls that follow their parent's font take the window's.
      for (Comp& c : comps_)
        if (!c.hfont && c.hwnd) {
          c.font = windowFont_;
          SendMessageW(c.hwnd, WM_SETFONT, WPARAM(f), TRUE);
          if (c.kind == K::Label) fitLabel(c);
        }
      if (windowHFont_) DeleteObject(windowHFont_);
      windowHFont_ = f;
      return true;
    }
    return false;
  }

  void borderStyle(uview v) {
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
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  }

 public:
  void centre(bool x, bool y) {
    RECT r;
    GetWindowRect(hwnd_, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(hwnd_, nullptr, x ? GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2 : r.left,
                 y ? GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2 : r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // ---- Messages -------------------------------------------------------------------------------

  LRESULT proc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_CLOSE:
        // The close handler installed at creation: action "2", then hidden.
        close(false);
        return 0;
      case WM_COMMAND: command(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)); return 0;
      case WM_SETCURSOR:
        // A clickable image shows the hand.
        if (Comp* c = byHwnd(reinterpret_cast<HWND>(wp)); c && keyword_ && c->kind == K::Image && c->result > 0) {
          SetCursor(LoadCursorW(nullptr, IDC_HAND));
          return TRUE;
        }
        break;
      case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lp);
        if (nm->code == TCN_SELCHANGE) {
          const int i = int(nm->idFrom) - kFirstId;
          if (i >= 0 && size_t(i) < comps_.size()) showActivePage(i);
        }
        return 0;
      }
      case WM_SIZE:
        for (int b : fillBooks_) {
          MoveWindow(comps_[size_t(b)].hwnd, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
          layoutPages(b);
        }
        return 0;
      case WM_ERASEBKGND:
        if (hasColor_) {
          RECT r;
          GetClientRect(hwnd_, &r);
          FillRect(reinterpret_cast<HDC>(wp), &r, windowBrush_);
          return 1;
        }
        break;
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORBTN: {
        HDC dc = reinterpret_cast<HDC>(wp);
        HWND ctl = reinterpret_cast<HWND>(lp);
        if (Comp* c = byHwnd(ctl)) {
          if (c->hasFontColor) SetTextColor(dc, c->fontColor);
          if (c->kind == K::Label && c->transparent) {
            SetBkMode(dc, TRANSPARENT);
            return LRESULT(GetStockObject(NULL_BRUSH));
          }
          if (c->hasColor) {
            SetBkColor(dc, c->color);
            return LRESULT(c->brush);
          }
        }
        if (hasColor_ && msg != WM_CTLCOLOREDIT && msg != WM_CTLCOLORLISTBOX) {
          SetBkColor(dc, color_);
          return LRESULT(windowBrush_);
        }
        break;
      }
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
  }

 private:
  Comp* byHwnd(HWND h) {
    for (Comp& c : comps_)
      if (c.hwnd == h) return &c;
    for (Comp& c : comps_)
      for (HWND r : c.radios)
        if (r == h) return &c;
    return nullptr;
  }

  void changed(const Comp& c) {
    if (keyword_ && !c.name.empty()) pendingDialogChanges().push_back(name_ + u":" + c.name);
  }

  void command(int id, int code, HWND from) {
    if (auto it = menuResults_.find(UINT(id)); it != menuResults_.end()) {
      setAction(toDecimal(it->second));
      return;
    }
    if (id == IDCANCEL && !from) {
      close(false);
      return;
    }
    const int i = id - kFirstId;
    if (i < 0 || size_t(i) >= comps_.size()) return;
    Comp& c = comps_[size_t(i)];
    switch (c.kind) {
      case K::Button:
        if (code != BN_CLICKED) return;
        if (c.browseEdit >= 0) {  // linked by FILEBROWSE: the click browses
          runBrowse(c);
          if (modal_) modalResult_ = 0;  // a browse click never ends a modal showing
          return;
        }
        if (keyword_) setAction(toDecimal(c.result));
        if (c.modalResult != 0 && modal_) modalResult_ = c.modalResult;
        return;
      case K::Image:
        if (code == STN_CLICKED && keyword_ && c.result > 0) setAction(toDecimal(c.result));
        return;
      case K::Edit:
      case K::Memo:
        if (code == EN_CHANGE) changed(c);
        return;
      case K::List:
        if (code == LBN_SELCHANGE) changed(c);
        return;
      case K::Combo:
        if (code == CBN_SELCHANGE) changed(c);
        return;
      case K::Check:
      case K::Radio:
        if (code == BN_CLICKED) changed(c);
        return;
      case K::MenuItem: return;
      default: return;
    }
  }

  static void registerClasses();
  static LRESULT CALLBACK memoKeys(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_KEYDOWN && wp == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
      SendMessageW(h, EM_SETSEL, 0, -1);
      return 0;
    }
    return DefSubclassProc(h, msg, wp, lp);
  }

  bool keyword_;
  HWND hwnd_ = nullptr;
  HWND tips_ = nullptr;
  ustr name_;
  ustr action_;
  int tag_ = 0;
  int modalResult_ = 0;
  bool modal_ = false;
  bool hasColor_ = false;
  bool iconLoaded_ = false;
  COLORREF color_ = 0;
  HBRUSH windowBrush_ = nullptr;
  LOGFONTW windowFont_{};
  HFONT windowHFont_ = nullptr;
  std::vector<Comp> comps_;
  std::vector<int> fillBooks_;
  std::map<HWND, int> steps_;
  std::map<UINT, int> menuResults_;
  UINT nextMenuId_ = 30000;
};

namespace {

LRESULT CALLBACK dialogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<WinDialog*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (d) return d->proc(msg, wp, lp);
  return DefWindowProcW(h, msg, wp, lp);
}

// Pages and panels pass what their controls report up to the dialog window.
LRESULT CALLBACK containerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: {
      HWND top = GetAncestor(h, GA_ROOT);
      return SendMessageW(top, msg, wp, lp);
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

void WinDialog::registerClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES |
              ICC_WIN95_CLASSES;
  InitCommonControlsEx(&icc);
  platform::win32::registerWindowClass(L"TCustomDialog", dialogProc);
  platform::win32::registerWindowClass(L"TCXContainer", containerProc);
}

// The browse action of a button: a tCXButton's own (file name, filter, initial folder), or the one a
// keyword FILEBROWSE line linked to an edit.
void WinDialog::runBrowse(Comp& c) {
  int mode = c.browse;
  ustr filter = c.filter, folder = c.initialDir, file = c.filename;
  Comp* edit = c.browseEdit >= 0 ? &comps_[size_t(c.browseEdit)] : nullptr;
  if (edit) {
    filter = edit->filter;
    const size_t comma = edit->hint.find(u',');
    folder = edit->hint.substr(0, comma);
    file = comma == ustr::npos ? ustr() : edit->hint.substr(comma + 1);
  }
  const ustr chosen = browseFor(hwnd_, mode, filter, folder, file, edit ? u"Browse For Folder" : u"Folders", !edit);
  if (edit) {
    if (!chosen.empty()) setText(edit->hwnd, chosen);
  } else if (mode == 3 || !chosen.empty()) {
    c.filename = chosen;  // the folder browser leaves an empty name when cancelled
  }
}

// ---- Building from the descriptions ---------------------------------------------------------------

namespace {

const char16_t* keywordClass(KwKind k) {
  switch (k) {
    case KwKind::TabBook: return u"TPageControl";
    case KwKind::TabPage: return u"TTabSheet";
    case KwKind::Image: return u"TImage";
    case KwKind::RadioGroup: return u"TRadioGroup";
    case KwKind::ProgressBar: return u"TProgressBar";
    case KwKind::Button: return u"TBitBtn";
    case KwKind::Edit: return u"TEdit";
    case KwKind::Memo: return u"TMemo";
    case KwKind::ListBox: return u"TListBox";
    case KwKind::ComboBox: return u"TComboBox";
    case KwKind::Label: return u"TLabel";
    case KwKind::CheckBox: return u"TCheckBox";
  }
  return u"TLabel";
}

void applyFormProps(WinDialog& w, int index, const std::vector<FormProperty>& props);

void buildFormChildren(WinDialog& w, const FormObject& obj, int parent) {
  for (const FormObject& child : obj.children) {
    const int i = w.add(child.name, child.className, parent);
    const bool menuItem = equalsNoCaseAscii(child.className, u"tCXMenuItem");
    if (menuItem && parent >= 0) {
      ustr caption;
      for (const FormProperty& p : child.props)
        if (equalsNoCaseAscii(p.name, u"Caption")) caption = formValueText(p.value);
      w.placeMenuItem(i, parent, caption);
    }
    applyFormProps(w, i, child.props);
    buildFormChildren(w, child, i);
  }
}

void applyFormProps(WinDialog& w, int index, const std::vector<FormProperty>& props) {
  // Bounds first (in one move), then everything else; a property the class lacks is skipped.
  int l = 0, t = 0, wd = 0, h = 0;
  bool bounds = false;
  for (const FormProperty& p : props) {
    const ustr n = upperAscii(p.name);
    int* slot = n == u"LEFT" ? &l : n == u"TOP" ? &t : n == u"WIDTH" ? &wd : n == u"HEIGHT" ? &h : nullptr;
    if (slot && p.value.kind == FormValue::Kind::Integer) {
      *slot = int(p.value.integer);
      bounds = true;
    }
  }
  if (index >= 0 && bounds) w.setBounds(index, l, t, wd, h);
  for (const FormProperty& p : props) {
    const ustr n = upperAscii(p.name);
    if (index >= 0 && (n == u"LEFT" || n == u"TOP" || n == u"WIDTH" || n == u"HEIGHT")) continue;
    if (n == u"ITEMS.STRINGS" || n == u"LINES.STRINGS") {
      w.setProperty(index, n == u"ITEMS.STRINGS" ? u"Items.Text" : u"Lines.Text", formValueText(p.value));
    } else if (n == u"ALIGN" && index >= 0 && equalsNoCaseAscii(formValueText(p.value), u"alClient")) {
      if (w.comp(index).kind == WinDialog::K::Book) w.fillBook(index);
    } else if (p.value.kind == FormValue::Kind::Binary && (n == u"GLYPH.DATA" || n == u"PICTURE.DATA")) {
      w.setPictureData(index, p.value.bytes);
    } else {
      w.setProperty(index, p.name, formValueText(p.value));
    }
  }
}

}  // namespace

std::unique_ptr<DialogWindow> createFormWindow(const FormObject& root) {
  auto w = std::make_unique<WinDialog>(false, uview());
  if (!w->ok()) return nullptr;
  w->setName(root.name);
  applyFormProps(*w, -1, root.props);
  buildFormChildren(*w, root, -1);
  for (size_t i = 0; i < w->comps().size(); ++i)
    if (w->comps()[i].kind == WinDialog::K::Book) w->selectPage(int(i), 0);
  ShowWindow(w->hwnd(), SW_HIDE);
  return w;
}

std::unique_ptr<DialogWindow> createKeywordWindow(const KeywordDialog& d, uview programPath) {
  auto w = std::make_unique<WinDialog>(true, programPath);
  if (!w->ok()) return nullptr;
  w->setName(d.name);
  HWND h = w->hwnd();
  LONG style = GetWindowLongW(h, GWL_STYLE);
  if (!d.minButton) style &= ~WS_MINIMIZEBOX;
  if (!d.maxButton) style &= ~WS_MAXIMIZEBOX;
  if (!d.systemMenu) style &= ~WS_SYSMENU;
  if (!d.sizeable) style &= ~WS_THICKFRAME;
  // The window scrolls when its controls do not fit.
  style |= WS_HSCROLL | WS_VSCROLL;
  SetWindowLongW(h, GWL_STYLE, style);
  ShowScrollBar(h, SB_BOTH, FALSE);
  if (d.hasWidth) w->setProperty(-1, u"Width", toDecimal(d.width));
  if (d.hasHeight) w->setProperty(-1, u"Height", toDecimal(d.height));
  if (d.hasLeft && !d.centerLeft) w->setProperty(-1, u"Left", toDecimal(d.left));
  if (d.hasTop && !d.centerTop) w->setProperty(-1, u"Top", toDecimal(d.top));
  if (d.centerLeft || d.centerTop) w->centre(d.centerLeft, d.centerTop);
  w->setProperty(-1, u"Caption", d.caption);
  if (d.hasFont) {
    w->setProperty(-1, u"Font.Name", d.fontName);
    w->setProperty(-1, u"Font.Size", toDecimal(d.fontSize));
  }
  std::vector<int> index(d.controls.size(), -1);
  for (size_t i = 0; i < d.controls.size(); ++i) {
    const KwControl& c = d.controls[i];
    const int parent = c.parent >= 0 ? index[size_t(c.parent)] : -1;
    const int at = w->add(c.name, keywordClass(c.kind), parent);
    index[i] = at;
    auto& comp = w->comp(at);
    switch (c.kind) {
      case KwKind::TabBook:
        w->setBounds(at, c.left, c.top, c.width, c.height);
        if (c.fill) w->fillBook(at);
        break;
      case KwKind::TabPage: w->setProperty(at, u"Caption", c.caption); break;
      case KwKind::Image:
        w->setBounds(at, c.left, c.top, c.width, c.height);
        comp.result = c.result;
        if (!c.bitmap.empty()) {
          w->setPictureData(at, c.bitmap);
        } else {
          w->setProperty(at, u"LoadImage", c.text);
        }
        break;
      case KwKind::RadioGroup:
        w->setBounds(at, c.left, c.top, c.width, c.height);
        w->setProperty(at, u"Caption", c.caption);
        w->setProperty(at, u"Items.Text", c.itemsText);
        w->setProperty(at, u"ItemIndex", toDecimal(c.itemIndex));
        comp.tag = c.itemIndex;
        break;
      case KwKind::ProgressBar:
        w->setBounds(at, c.left, c.top, c.width, c.height);
        w->setProperty(at, u"Position", toDecimal(c.position));
        break;
      case KwKind::Button:
        w->setBounds(at, c.left, c.top, c.width, c.height);
        w->setProperty(at, u"Caption", c.caption);
        comp.result = c.result;
        comp.tag = c.result;
        if (!c.bitmap.empty()) w->setPictureData(at, c.bitmap);
        else if (!c.text.empty()) w->setProperty(at, u"LoadBitmap", c.text);
        w->setProperty(at, u"Hint", c.hint);
        for (const ustr& def : d.defaultCaptions)
          if (def == c.caption) w->setDefault(comp, true);
        break;
      case KwKind::Edit:
        w->setBounds(at, c.left, c.top, c.width, 21);
        w->setProperty(at, u"Text", c.text);
        if (c.masked) w->setProperty(at, u"PasswordChar", ustr(1, c.passwordChar));
        comp.hint = c.browseStart;
        comp.filter = c.browseFilter.empty() ? ustr(u"All Files|*.*") : c.browseFilter;
        break;
      case KwKind::Memo:
        w->setBounds(at, c.left, c.top, c.width, c.height);
        w->setProperty(at, u"Text", c.text);
        break;
      case KwKind::ListBox:
        w->setBounds(at, c.left, c.top, c.width, c.height);
        if (c.multiSelect) w->setProperty(at, u"MultiSelect", u"True");
        w->setProperty(at, u"Items.Text", c.itemsText);
        break;
      case KwKind::ComboBox:
        w->setBounds(at, c.left, c.top, c.width, 21);
        w->setProperty(at, u"Items.Text", c.itemsText);
        w->setProperty(at, u"ItemIndex", toDecimal(c.itemIndex));
        break;
      case KwKind::Label:
        SetWindowPos(comp.hwnd, nullptr, c.left, c.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        w->setProperty(at, u"Caption", c.caption);
        w->setProperty(at, u"Transparent", c.transparent ? u"True" : u"False");
        break;
      case KwKind::CheckBox:
        w->setBounds(at, c.left, c.top, c.width, 17);
        w->setProperty(at, u"Caption", c.caption);
        w->setProperty(at, u"Checked", c.checked ? u"True" : u"False");
        comp.hint = c.hint;
        break;
    }
    if (c.hidden) w->setProperty(at, u"Visible", u"False");
  }
  // FILEBROWSE links point at the edits by their place in the description.
  for (size_t i = 0; i < d.controls.size(); ++i)
    if (d.controls[i].browse != BrowseMode::None && d.controls[i].browseEdit >= 0) {
      auto& comp = w->comp(index[i]);
      comp.browseEdit = index[size_t(d.controls[i].browseEdit)];
      comp.browse = d.controls[i].browse == BrowseMode::Save ? 2 : d.controls[i].browse == BrowseMode::Folder ? 3 : 1;
    }
  for (size_t i = 0; i < d.controls.size(); ++i)
    if (d.controls[i].kind == KwKind::TabBook) w->selectPage(index[i], 0);
  for (const KwMenu& m : d.menus) w->keywordMenu(m);
  ShowWindow(h, SW_HIDE);
  return w;
}

}  // namespace cx::dialogs
