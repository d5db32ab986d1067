// Making and changing the controls of a dialog: classes, places, fonts, pictures, menus, hints.
#include "dialogs/dialog_window_win32.h"

#include "platform/win32/win32_util.h"

namespace cx::dialogs {

using platform::win32::W;
using platform::win32::U16;

WinDialog::K WinDialog::kindOf(uview cls) {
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
  // Class names match without regard to letter case; an unknown class becomes K::Other, a plain
  // STATIC window.
  for (const auto& [name, k] : kMap)
    if (equalsNoCaseAscii(name, cls)) return k;
  return K::Other;
}

HWND WinDialog::parentWindow(int parent) {
  // The walk climbs parent indices to the nearest page or panel, whose window hosts the control.
  // For a button in a panel on a tab sheet, that is the panel. With no container above, the dialog
  // window hosts it.
  for (int p = parent; p >= 0; p = comps_[size_t(p)].parent)
    if (comps_[size_t(p)].container) return comps_[size_t(p)].container;
  return hwnd_;
}

// Adds a component of a platform class on parent (-1: the window). Returns its index.
int WinDialog::add(uview name, uview cls, int parent, const Bounds& at) {
  Comp c;
  c.name = ustr(name);
  c.cls = ustr(cls);
  c.kind = kindOf(cls);
  c.parent = parent;
  // A new component takes a copy of its parent's font description, or the window's font at top
  // level.
  c.font = parent >= 0 ? comps_[size_t(parent)].font : windowFont_;
  const int index = int(comps_.size());
  HWND host = parentWindow(parent);
  HINSTANCE hi = GetModuleHandleW(nullptr);
  // The control id is kFirstId plus the component's index, so an id maps back to a position in
  // comps_.
  const HMENU id = HMENU(INT_PTR(kFirstId + index));
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  // A combo box's height includes its drop-down list.
  const int height = c.kind == K::Combo ? at.height + 200 : at.height;
  auto make = [&](DWORD ex, const wchar_t* wc, DWORD style) {
    return CreateWindowExW(ex, wc, L"", child | style, at.left, at.top, at.width, height, host, id, hi, nullptr);
  };
  switch (c.kind) {
    case K::Label: c.hwnd = make(0, L"STATIC", SS_LEFT | SS_NOTIFY); break;
    case K::Edit: c.hwnd = make(WS_EX_CLIENTEDGE, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL); break;
    case K::Memo:
      c.hwnd = make(WS_EX_CLIENTEDGE, L"EDIT", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
      // A memo's key handling goes through memoKeys, installed as subclass 1.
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
      // Progress bars run from 0 to 100 and advance by 1 per step.
      SendMessageW(c.hwnd, PBM_SETRANGE32, 0, 100);
      SendMessageW(c.hwnd, PBM_SETSTEP, 1, 0);
      break;
    case K::Book: c.hwnd = make(WS_EX_CONTROLPARENT, WC_TABCONTROLW, WS_TABSTOP | WS_CLIPCHILDREN); break;
    case K::Page:
    case K::Panel:
      // Pages and panels record their own window as container, so parentWindow places their
      // children inside them.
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
    // The K::Menu case above creates no control window (c.hwnd stays null); this case has none
    // either, because a menu item becomes an entry in a menu.
    case K::MenuItem: break;  // placed by addMenuItem
    case K::Splitter:
    case K::Other: c.hwnd = make(0, L"STATIC", 0); break;
  }
  if (c.hwnd) SendMessageW(c.hwnd, WM_SETFONT, WPARAM(windowHFont_), FALSE);
  comps_.push_back(std::move(c));
  // attachPage runs after push_back, so that index already names this component in comps_.
  if (comps_.back().kind == K::Page) attachPage(index, parent);
  return index;
}

// A menu item under a main menu or another item (parent index).
void WinDialog::placeMenuItem(int index, int parent, uview caption) {
  Comp& c = comps_[size_t(index)];
  Comp& p = comps_[size_t(parent)];
  c.menuParent = parent;
  // A menu item's command id uses the same kFirstId-plus-index rule as control ids.
  c.menuId = UINT(kFirstId + index);
  HMENU into = p.menu;
  // The first child of a plain item turns that item into a drop-down. Later children go straight
  // into p.menu.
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

void WinDialog::setBounds(int index, int l, int t, int w, int h) {
  Comp& c = comps_[size_t(index)];
  // A page is sized by its page control, and a component with no window has no bounds to set.
  if (!c.hwnd || c.kind == K::Page) return;
  // A combo box gets the same 200 extra pixels as at creation, for its drop-down list.
  MoveWindow(c.hwnd, l, t, w, c.kind == K::Combo ? h + 200 : h, TRUE);
  if (c.kind == K::Radio) layoutRadios(c);
  if (c.kind == K::Book) layoutPages(index);
}

RECT WinDialog::rectOf(const Comp& c) {
  RECT r = {0, 0, 0, 0};
  if (!c.hwnd) return r;
  GetWindowRect(c.hwnd, &r);
  // Screen coordinates are mapped into the parent's client area, the coordinates MoveWindow and
  // CreateWindowExW take.
  MapWindowPoints(nullptr, GetParent(c.hwnd), reinterpret_cast<POINT*>(&r), 2);
  if (c.kind == K::Combo) {
    RECT closed;
    SendMessageW(c.hwnd, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&closed));
    // A combo box's bottom is its item height plus 6 plus the 200 pixels of its list. With an item
    // height of 16, bottom is top plus 222.
    r.bottom = r.top + int(SendMessageW(c.hwnd, CB_GETITEMHEIGHT, WPARAM(-1), 0)) + 6 + 200;
  }
  return r;
}

void WinDialog::setDefault(Comp& c, bool on) {
  c.isDefault = on;
  // The button gets the default style, and the dialog is told its id with DM_SETDEFID.
  SendMessageW(c.hwnd, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  if (on) SendMessageW(hwnd_, DM_SETDEFID, GetDlgCtrlID(c.hwnd), 0);
}

void WinDialog::setPictureData(int index, const std::string& bytes) {
  Comp& c = comps_[size_t(index)];
  if (c.kind == K::Image) setImage(c, bitmapFromBytes(bytes));
  if (c.kind == K::Button) setGlyph(c, bitmapFromBytes(bytes));
}

void WinDialog::setGlyph(Comp& c, HBITMAP b) {
  if (!b) return;
  // The component owns its bitmap and deletes the previous one when given a new one. A null bitmap
  // changes nothing.
  if (c.bitmap) DeleteObject(c.bitmap);
  c.bitmap = b;
  SendMessageW(c.hwnd, BM_SETIMAGE, IMAGE_BITMAP, LPARAM(b));
}

void WinDialog::setImage(Comp& c, HBITMAP b) {
  if (!b) return;
  HBITMAP old = c.bitmap;
  c.bitmap = b;
  SendMessageW(c.hwnd, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(b));
  // The old bitmap is deleted only after the control has been given the new one.
  if (old) DeleteObject(old);
}

void WinDialog::setPicture(Comp& c, uview file) {
  // The file name is kept even when loading fails; setImage then leaves the old picture in place.
  c.picture = ustr(file);
  setImage(c, bitmapFromFile(file));
}

void WinDialog::tooltip(Comp& c) {
  // The tooltip window is made the first time a hint needs it.
  if (!c.hwnd || (!tips_ && c.hint.empty())) return;  // no tool to remove, none to add
  if (!tips_) {
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  TTTOOLINFOW ti = {};
  ti.cbSize = sizeof(ti);
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = hwnd_;
  ti.uId = UINT_PTR(c.hwnd);
  // The control's tool is always removed first, so a changed hint replaces the old one, and an
  // empty hint just removes it.
  SendMessageW(tips_, TTM_DELTOOLW, 0, LPARAM(&ti));
  if (c.hint.empty()) return;  // tooltips only for a hint that is not empty
  ti.lpszText = const_cast<wchar_t*>(W(c.hint));
  SendMessageW(tips_, TTM_ADDTOOLW, 0, LPARAM(&ti));
}

void WinDialog::keywordMenu(const KwMenu& m) {
  HMENU bar = GetMenu(hwnd_);
  if (!bar) {
    bar = CreateMenu();
    SetMenu(hwnd_, bar);
  }
  HMENU drop = CreatePopupMenu();
  for (const KwMenu::Item& it : m.items) {
    // Each entry gets a fresh id from nextMenuId_, and menuResults_ records the result that id
    // stands for. Every call adds one more drop-down to the menu bar.
    const UINT id = nextMenuId_++;
    menuResults_[id] = it.result;
    ustr text = it.caption;
    AppendMenuW(drop, MF_STRING, id, W(text));
  }
  ustr caption = m.caption;
  AppendMenuW(bar, MF_POPUP, UINT_PTR(drop), W(caption));
  DrawMenuBar(hwnd_);
}

ustr WinDialog::menuCaption(const Comp& c) {
  wchar_t buf[256] = {};
  // A caption is read with at most 255 characters.
  GetMenuStringW(menuOf(c.menuParent), c.menuId, buf, 255, MF_BYCOMMAND);
  return U16(buf);
}

void WinDialog::setMenuCaption(Comp& c, uview v) {
  ustr text(v);
  MENUITEMINFOW mi{};
  mi.cbSize = sizeof(mi);
  mi.fMask = MIIM_STRING;
  mi.dwTypeData = const_cast<wchar_t*>(W(text));
  SetMenuItemInfoW(menuOf(c.menuParent), c.menuId, FALSE, &mi);
  DrawMenuBar(hwnd_);
}

void WinDialog::setMenuBitmap(Comp& c, HBITMAP b) {
  // As with setGlyph, the component owns the bitmap, and the one it held before is deleted.
  if (c.bitmap) DeleteObject(c.bitmap);
  c.bitmap = b;
  MENUITEMINFOW mi{};
  mi.cbSize = sizeof(mi);
  mi.fMask = MIIM_BITMAP;
  mi.hbmpItem = b;
  SetMenuItemInfoW(menuOf(c.menuParent), c.menuId, FALSE, &mi);
}

void WinDialog::applyFont(Comp& c) {
  if (c.hfont) DeleteObject(c.hfont);
  // The font handle is rebuilt from c.font and replaces the old one. A radio group's buttons get
  // it too.
  c.hfont = CreateFontIndirectW(&c.font);
  SendMessageW(c.hwnd, WM_SETFONT, WPARAM(c.hfont), TRUE);
  for (HWND r : c.radios) SendMessageW(r, WM_SETFONT, WPARAM(c.hfont), TRUE);
  if (c.kind == K::Label) fitLabel(c);
  if (c.kind == K::List) fitScrollWidth(c);  // the widest item is as wide as its font
  InvalidateRect(c.hwnd, nullptr, TRUE);
}

// A label sizes itself to its caption.
void WinDialog::fitLabel(Comp& c) {
  HDC dc = measureDc();
  HGDIOBJ old = SelectObject(dc, HFONT(SendMessageW(c.hwnd, WM_GETFONT, 0, 0)));
  ustr text = windowText(c.hwnd);
  RECT r = {0, 0, 0, 0};
  DrawTextW(dc, W(text), -1, &r, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  // The label is resized to the text's measured extent plus one pixel of width. An empty caption
  // measures zero high and gets 13.
  SetWindowPos(c.hwnd, nullptr, 0, 0, r.right + 1, r.bottom > 0 ? r.bottom : 13, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A memory device context of the screen's kind: measuring there needs no visible region of a window.
HDC WinDialog::measureDc() {
  if (!measureDc_) measureDc_ = CreateCompatibleDC(nullptr);
  return measureDc_;
}

void WinDialog::fitScrollWidth(Comp& c) {
  HDC dc = measureDc();
  HGDIOBJ old = SelectObject(dc, HFONT(SendMessageW(c.hwnd, WM_GETFONT, 0, 0)));
  int widest = 0;
  for (ustr& s : listItems(c)) {
    SIZE sz;
    if (GetTextExtentPoint32W(dc, W(s), int(s.size()), &sz) && sz.cx > widest) widest = sz.cx;
  }
  SelectObject(dc, old);
  // The horizontal extent is the widest item plus 2 pixels, and it is sent only when it differs
  // from the current one.
  if (SendMessageW(c.hwnd, LB_GETHORIZONTALEXTENT, 0, 0) != widest + 2) SendMessageW(c.hwnd, LB_SETHORIZONTALEXTENT, widest + 2, 0);
}

// The count, length and get messages are passed in, so one loop reads list boxes and combo boxes
// alike.
std::vector<ustr> WinDialog::itemsOf(HWND h, UINT count, UINT len, UINT get) {
  std::vector<ustr> out;
  const int n = int(SendMessageW(h, count, 0, 0));
  for (int i = 0; i < n; ++i) {
    const int l = int(SendMessageW(h, len, i, 0));
    // A negative length is taken as 0. The extra character holds the terminating null.
    std::wstring buf(size_t(l > 0 ? l : 0) + 1, L'\0');
    SendMessageW(h, get, i, LPARAM(buf.data()));
    out.push_back(U16(buf.c_str()));
  }
  return out;
}

// New items replace the old ones and clear the selection. The list does not repaint or recount its
// scroll bars per item; items that are there already are not added again (Show> sets them every time).
void WinDialog::setListItems(Comp& c, uview text) {
  auto items = lines(text);
  if (items == listItems(c)) {
    if (GetWindowLongW(c.hwnd, GWL_STYLE) & LBS_EXTENDEDSEL) {
      // Sending LB_SETSEL with FALSE and index -1 deselects every item of a list with multiple
      // selection.
      if (SendMessageW(c.hwnd, LB_GETSELCOUNT, 0, 0) > 0) SendMessageW(c.hwnd, LB_SETSEL, FALSE, -1);
    } else if (SendMessageW(c.hwnd, LB_GETCURSEL, 0, 0) != LB_ERR) {
      SendMessageW(c.hwnd, LB_SETCURSEL, WPARAM(-1), 0);
    }
    return;
  }
  // Redraw stays off while the items go in, and the scroll width is fitted once at the end.
  SendMessageW(c.hwnd, WM_SETREDRAW, FALSE, 0);
  SendMessageW(c.hwnd, LB_RESETCONTENT, 0, 0);
  for (ustr& s : items) SendMessageW(c.hwnd, LB_ADDSTRING, 0, LPARAM(W(s)));
  fitScrollWidth(c);
  SendMessageW(c.hwnd, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(c.hwnd, nullptr, TRUE);
}

void WinDialog::setComboItems(Comp& c, uview text) {
  auto items = lines(text);
  if (items == comboItems(c)) {
    // Equal items only lose their selection, which matches a reset.
    if (SendMessageW(c.hwnd, CB_GETCURSEL, 0, 0) != CB_ERR) SendMessageW(c.hwnd, CB_SETCURSEL, WPARAM(-1), 0);
    return;
  }
  SendMessageW(c.hwnd, CB_RESETCONTENT, 0, 0);
  for (ustr& s : items) SendMessageW(c.hwnd, CB_ADDSTRING, 0, LPARAM(W(s)));
}

// Multiple selection is a creation style: the list is made again with the same items and place.
void WinDialog::setMultiSelect(int index, bool multi) {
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
  // Only the items move to the new list; which items were selected is not carried over.
  for (ustr& s : items) SendMessageW(fresh, LB_ADDSTRING, 0, LPARAM(W(s)));
  fitScrollWidth(c);
}

// Every text set is a round trip to the window system and a repaint (an edit also reports a change):
// a text that is already there is left alone. Show> sets every control's text again.
bool WinDialog::setText(HWND h, uview v) {
  // The return value tells whether the text changed.
  if (windowText(h) == v) return false;
  ustr s(v);
  SetWindowTextW(h, W(s));
  return true;
}

ustr WinDialog::styleText(const LOGFONTW& f) {
  ustr s;
  auto add = [&](bool on, uview n) {
    if (on) s += (s.empty() ? u"" : u",") + ustr(n);
  };
  // Bold means a weight of at least FW_BOLD. Bold with underline gives "[fsBold,fsUnderline]", the
  // bracketed form that SetDialogObjectFont edits.
  add(f.lfWeight >= FW_BOLD, u"fsBold");
  add(f.lfItalic, u"fsItalic");
  add(f.lfUnderline, u"fsUnderline");
  add(f.lfStrikeOut, u"fsStrikeOut");
  return u"[" + s + u"]";
}

int WinDialog::step(const Comp& c) {
  auto it = steps_.find(c.hwnd);
  // A control with no step recorded in steps_ steps by 1.
  return it == steps_.end() ? 1 : it->second;
}

}  // namespace cx::dialogs
