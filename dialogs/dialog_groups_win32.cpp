// Controls that hold others: radio groups with their buttons, tab books with their pages.
#include "dialogs/dialog_window_win32.h"

#include "platform/win32/win32_util.h"

namespace cx::dialogs {

using platform::win32::W;
using platform::win32::U16;

// Returns the position of the first checked button in c.radios, or -1 when none is checked or
// there are no buttons.
int WinDialog::radioIndex(const Comp& c) {
  for (size_t i = 0; i < c.radios.size(); ++i)
    if (SendMessageW(c.radios[i], BM_GETCHECK, 0, 0) == BST_CHECKED) return int(i);
  return -1;
}

void WinDialog::setRadioIndex(Comp& c, int n) {
  for (size_t i = 0; i < c.radios.size(); ++i) {
    // Only button n ends checked; BM_SETCHECK goes only to buttons whose state differs, and an n
    // out of range, such as -1, unchecks them all.
    const WPARAM want = int(i) == n ? BST_CHECKED : BST_UNCHECKED;
    if (WPARAM(SendMessageW(c.radios[i], BM_GETCHECK, 0, 0)) != want) SendMessageW(c.radios[i], BM_SETCHECK, want, 0);
  }
}

void WinDialog::rebuildRadios(int index) {
  Comp& c = comps_[size_t(index)];
  for (HWND r : c.radios) DestroyWindow(r);
  c.radios.clear();
  HWND parent = GetParent(c.hwnd);
  for (size_t i = 0; i < c.items.size(); ++i) {
    // One auto radio button is made per item as a sibling of the group box; the first starts a new
    // group and tab stop, and every button carries the id kFirstId + index so its clicks map back
    // to this group.
    HWND r = CreateWindowExW(0, L"BUTTON", W(c.items[i]), WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0),
                             0, 0, 0, 0, parent, HMENU(INT_PTR(kFirstId + index)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(r, WM_SETFONT, SendMessageW(c.hwnd, WM_GETFONT, 0, 0), FALSE);
    SetWindowPos(r, c.hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    c.radios.push_back(r);
  }
  layoutRadios(c);
}

void WinDialog::layoutRadios(Comp& c) {
  if (c.radios.empty()) return;
  RECT r = rectOf(c);
  // The box height less 20 is shared evenly below a 16-pixel top margin, 8 in from each side, each
  // button at most 20 high: a 100-high box with four items places them 20 apart from top + 16.
  const int top = r.top + 16, each = ((r.bottom - r.top) - 20) / int(c.radios.size());
  for (size_t i = 0; i < c.radios.size(); ++i)
    MoveWindow(c.radios[i], r.left + 8, top + int(i) * (each > 0 ? each : 0), (r.right - r.left) - 16, each > 20 ? 20 : (each > 0 ? each : 0), TRUE);
}

// ---- Tab books ------------------------------------------------------------------------------

std::vector<int> WinDialog::pagesOf(int book) {
  // Pages come in comps_ order, and that order is what pageIndex and selectPage number.
  std::vector<int> out;
  for (size_t i = 0; i < comps_.size(); ++i)
    if (comps_[i].kind == K::Page && comps_[i].book == book) out.push_back(int(i));
  return out;
}

int WinDialog::pageIndex(int page) {
  auto pages = pagesOf(comps_[size_t(page)].book);
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i] == page) return int(i);
  return -1;
}

void WinDialog::attachPage(int page, int book) {
  Comp& p = comps_[size_t(page)];
  // A negative index or a component that is not a book leaves the page unattached with book -1.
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
  // p.book is already set, so the page counts itself and its empty tab goes last; tab order
  // matches pagesOf only when pages are attached in comps_ order.
  const int at = int(pagesOf(book).size()) - 1;
  TabCtrl_InsertItem(comps_[size_t(book)].hwnd, at, &ti);
  layoutPages(book);
  selectPage(book, at);
}

ustr WinDialog::pageCaption(int page) {
  const Comp& p = comps_[size_t(page)];
  if (p.book < 0) return ustr();
  wchar_t buf[256] = {};
  TCITEMW ti = {};
  ti.mask = TCIF_TEXT;
  ti.pszText = buf;
  // The tab text is read into the 256-character buffer, at most 255 characters; an unattached page
  // reads empty.
  ti.cchTextMax = 255;
  TabCtrl_GetItem(comps_[size_t(p.book)].hwnd, pageIndex(page), &ti);
  return U16(buf);
}

void WinDialog::setPageCaption(int page, uview caption) {
  const Comp& p = comps_[size_t(page)];
  if (p.book < 0) return;
  ustr text(caption);
  TCITEMW ti = {};
  ti.mask = TCIF_TEXT;
  ti.pszText = const_cast<wchar_t*>(W(text));
  TabCtrl_SetItem(comps_[size_t(p.book)].hwnd, pageIndex(page), &ti);
  layoutPages(p.book);
}

void WinDialog::layoutPages(int book) {
  HWND tab = comps_[size_t(book)].hwnd;
  RECT r;
  GetWindowRect(tab, &r);
  // The book's screen rectangle is mapped into its parent's client coordinates, the space the
  // pages live in, then shrunk to the tab display area.
  MapWindowPoints(nullptr, GetParent(tab), reinterpret_cast<POINT*>(&r), 2);
  RECT inner = r;
  TabCtrl_AdjustRect(tab, FALSE, &inner);
  for (int p : pagesOf(book))
    MoveWindow(comps_[size_t(p)].hwnd, inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top, TRUE);
}

void WinDialog::selectPage(int book, int n) {
  auto pages = pagesOf(book);
  if (n < 0 || size_t(n) >= pages.size()) return;
  TabCtrl_SetCurSel(comps_[size_t(book)].hwnd, n);
  showActivePage(book);
}

void WinDialog::showActivePage(int book) {
  const int sel = TabCtrl_GetCurSel(comps_[size_t(book)].hwnd);
  auto pages = pagesOf(book);
  // SW_SHOWNA shows the selected page without activating it; every other page of the book is
  // hidden.
  for (size_t i = 0; i < pages.size(); ++i) ShowWindow(comps_[size_t(pages[i])].hwnd, int(i) == sel ? SW_SHOWNA : SW_HIDE);
}

void WinDialog::fillBook(int index) {
  RECT r;
  GetClientRect(hwnd_, &r);
  MoveWindow(comps_[size_t(index)].hwnd, 0, 0, r.right, r.bottom, TRUE);
  layoutPages(index);
  fillBooks_.push_back(index);
}

}  // namespace cx::dialogs
