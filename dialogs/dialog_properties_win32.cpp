// The properties of a dialog's controls by name, read and written as text.
#include "dialogs/dialog_window_win32.h"

#include "dialogs/bitmap_data.h"
#include "dialogs/html_text.h"
#include "platform/win32/win32_util.h"
#include "vars/numconv.h"

namespace cx::dialogs {

using platform::win32::W;
using platform::win32::U16;

// ---- Properties -----------------------------------------------------------------------------

bool WinDialog::getProperty(int index, uview prop, ustr& v) {
  // A negative index addresses the window itself and an index past the end returns false; names
  // match in any case, and false means the property is unknown for this component.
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
  // Only the control's own WS_VISIBLE style bit is read, so a control can read True while its
  // window is hidden.
  if (p == u"VISIBLE") return v = boolText(c.hwnd && (GetWindowLongW(c.hwnd, GWL_STYLE) & WS_VISIBLE)), true;
  if (p == u"ENABLED") return v = boolText(c.hwnd && IsWindowEnabled(c.hwnd)), true;
  // A component without a window handle returns false for colour and font.
  if (p == u"COLOR") return c.hwnd ? (v = toDecimal(c.hasColor ? int64_t(c.color) : int64_t(GetSysColor(COLOR_BTNFACE))), true) : false;
  if (p == u"FONT.NAME") return c.hwnd ? (v = U16(c.font.lfFaceName), true) : false;
  if (p == u"FONT.SIZE") return c.hwnd ? (v = toDecimal(pointSize(c.font)), true) : false;
  if (p == u"FONT.COLOR") return c.hwnd ? (v = toDecimal(c.fontColor), true) : false;
  if (p == u"FONT.STYLE") return c.hwnd ? (v = styleText(c.font), true) : false;
  switch (c.kind) {
    case K::Label:
      if (p == u"CAPTION") return v = windowText(c.hwnd), true;
      if (p == u"TRANSPARENT") return v = boolText(c.transparent), true;
      // AUTOSIZE always reads True, and writing it has no effect.
      if (p == u"AUTOSIZE") return v = u"True", true;
      break;
    case K::Edit:
    case K::Memo:
    case K::Html:
      if (p == u"TEXT" || p == u"LINES" || p == u"LINES.TEXT") return v = windowText(c.hwnd), true;
      if (c.kind == K::Html && p == u"HTML") return v = c.html, true;
      if (c.kind == K::Edit && p == u"PASSWORDCHAR") {
        auto ch = char16_t(SendMessageW(c.hwnd, EM_GETPASSWORDCHAR, 0, 0));
        // A password character of zero means none and reads as empty.
        return v = ch ? ustr(1, ch) : ustr(), true;
      }
      if (c.kind == K::Memo && p == u"LINECOUNT") return v = toDecimal(int64_t(lines(windowText(c.hwnd)).size())), true;
      // CHARCOUNT counts the UTF-16 units of the whole text, line breaks included.
      if (c.kind == K::Memo && p == u"CHARCOUNT") return v = toDecimal(int64_t(windowText(c.hwnd).size())), true;
      // These are actions; reading them yields an empty value.
      if (p == u"LOADFROMFILE" || p == u"SAVETOFILE") return v.clear(), true;
      break;
    case K::Button:
      if (p == u"CAPTION") return v = windowText(c.hwnd), true;
      if (p == u"MODALRESULT") return v = toDecimal(c.modalResult), true;
      if (p == u"DEFAULT") return v = boolText(c.isDefault), true;
      // The file-browse properties exist only for buttons of class tCXButton, matched in any case.
      if (c.cls == u"tCXButton" || equalsNoCaseAscii(c.cls, u"tCXButton")) {
        if (p == u"FILENAME") return v = c.filename, true;
        if (p == u"INITIALDIR") return v = c.initialDir, true;
        if (p == u"FILTER") return v = c.filter, true;
        if (p == u"BITMAPDATA") return v = c.bitmapData, true;
        if (p == u"DOBROWSE") return v = u"False", true;
        if (p == u"LOADBITMAP") return v.clear(), true;
        // Browse code 2 reads fbSave, 3 reads fbFolder, and anything else reads fbOpen.
        if (p == u"BROWSESTYLE") return v = c.browse == 2 ? u"fbSave" : c.browse == 3 ? u"fbFolder" : u"fbOpen", true;
      }
      break;
    case K::Check:
      if (p == u"CAPTION") return v = windowText(c.hwnd), true;
      if (p == u"CHECKED") return v = boolText(SendMessageW(c.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED), true;
      break;
    case K::List: {
      // An extended-selection list reports its caret item as ITEMINDEX, and a single-selection
      // list reports its current selection.
      const bool multi = GetWindowLongW(c.hwnd, GWL_STYLE) & LBS_EXTENDEDSEL;
      // TEXT stands for the item list only when isCx(c) holds.
      if (p == u"ITEMS" || p == u"ITEMS.TEXT" || p == u"ITEMS.STRINGS" || (p == u"TEXT" && isCx(c)))
        return v = joinLines(listItems(c)), true;
      if (p == u"ITEMINDEX" || p == u"SELECTEDINDEX")
        return v = toDecimal(int64_t(SendMessageW(c.hwnd, multi ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0))), true;
      if (p == u"MULTISELECT") return v = boolText(multi), true;
      // Each item is tested with LB_GETSEL: with items a, b, c where b and c are selected, the
      // result holds b and c on two lines.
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
      // LISTTEXT is one more name for the items; TEXT is the edit text, not the list.
      if (p == u"ITEMS" || p == u"ITEMS.TEXT" || p == u"ITEMS.STRINGS" || p == u"LISTTEXT") return v = joinLines(comboItems(c)), true;
      // CB_GETCURSEL gives -1 when no item is selected.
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
        // With no button checked, SELECTEDITEM reads empty.
        return v = i >= 0 ? c.items[size_t(i)] : ustr(), true;
      }
      break;
    case K::Progress:
      if (p == u"POSITION") return v = toDecimal(SendMessageW(c.hwnd, PBM_GETPOS, 0, 0)), true;
      // PBM_GETRANGE returns the low limit for TRUE and the high limit for FALSE.
      if (p == u"MIN") return v = toDecimal(SendMessageW(c.hwnd, PBM_GETRANGE, TRUE, 0)), true;
      if (p == u"MAX") return v = toDecimal(SendMessageW(c.hwnd, PBM_GETRANGE, FALSE, 0)), true;
      if (p == u"STEP") return v = toDecimal(step(c)), true;
      break;
    case K::Book:
      // This is the tab control's current selection, -1 when none.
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
      // Reading SAVETOCSV returns the grid's content as gridCsv builds it, not a file.
      if (p == u"SAVETOCSV") return v = gridCsv(c), true;
      if (p == u"LOADFROMCSV") return v.clear(), true;
      break;
    default: break;
  }
  return false;
}

bool WinDialog::setProperty(int index, uview prop, uview v) {
  // Dispatch matches getProperty: a negative index goes to the window, and the value is read once
  // as a number and once as a flag, yes being true only for True in any case.
  if (index < 0) return setWindowProperty(prop, v);
  if (size_t(index) >= comps_.size()) return false;
  Comp& c = comps_[size_t(index)];
  const ustr p = upperAscii(prop);
  const int n = vars::MyStrToInt(v);
  const bool yes = equalsNoCaseAscii(v, u"TRUE");
  if (p == u"LEFT" || p == u"TOP" || p == u"WIDTH" || p == u"HEIGHT") {
    if (!c.hwnd) return false;
    RECT r = rectOf(c);
    // The current rectangle is the base, so one coordinate changes and the others stay.
    int l = r.left, t = r.top, w = r.right - r.left, h = r.bottom - r.top;
    (p == u"LEFT" ? l : p == u"TOP" ? t : p == u"WIDTH" ? w : h) = n;
    setBounds(index, l, t, w, c.kind == K::Combo ? h - 200 : h);
    return true;
  }
  // The stored hint changes first, then the tooltip is refreshed from it.
  if (p == u"HINT") return c.hint = ustr(v), tooltip(c), true;
  if (p == u"TAG") return c.tag = n, true;
  if (p == u"NAME") return c.name = ustr(v), true;
  // SW_SHOWNA shows the control without activating it.
  if (p == u"VISIBLE") return c.hwnd ? (ShowWindow(c.hwnd, yes ? SW_SHOWNA : SW_HIDE), true) : false;
  if (p == u"ENABLED") return c.hwnd ? (EnableWindow(c.hwnd, yes), true) : false;
  if (p == u"FOCUS") return c.hwnd ? (SetFocus(c.hwnd), true) : false;
  if (p == u"COLOR") {
    if (!c.hwnd) return false;
    c.hasColor = true;
    c.color = COLORREF(n);
    // The old brush is freed before a new one replaces it, so the control keeps one brush.
    if (c.brush) DeleteObject(c.brush);
    c.brush = CreateSolidBrush(c.color);
    InvalidateRect(c.hwnd, nullptr, TRUE);
    return true;
  }
  if (p.starts_with(u"FONT.")) {
    if (!c.hwnd) return false;
    if (p == u"FONT.NAME") {
      // As for the window, the face name is cut to 31 characters and a size in points becomes a
      // negative pixel height at 96 per inch; here the style also covers underline and strike-out.
      ustr name(v.substr(0, 31));
      wcscpy(c.font.lfFaceName, W(name));
    } else if (p == u"FONT.SIZE") {
      c.font.lfHeight = -MulDiv(n, 96, 72);
    } else if (p == u"FONT.HEIGHT") {
      c.font.lfHeight = n;
    } else if (p == u"FONT.COLOR") {
      c.hasFontColor = true;
      // FONT.COLOR only records the colour, and an unknown FONT. name returns false.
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
      if (p == u"CAPTION") {
        // fitLabel runs when setText returns true or when the label is still zero wide.
        RECT r;
        // A new label has no size until its first caption.
        if (setText(c.hwnd, v) || (GetWindowRect(c.hwnd, &r) && r.right == r.left)) fitLabel(c);
        return true;
      }
      if (p == u"TRANSPARENT") return c.transparent = yes, InvalidateRect(c.hwnd, nullptr, TRUE), true;
      if (p == u"AUTOSIZE") return true;
      break;
    case K::Edit:
    case K::Memo:
    case K::Html:
      if (p == u"TEXT" || p == u"LINES" || p == u"LINES.TEXT" || p == u"LINES.STRINGS") return setText(c.hwnd, crlf(v)), true;
      // The HTML source is kept for reading back HTML, while the control shows the text htmlToText
      // makes of it, which TEXT then returns.
      if (c.kind == K::Html && p == u"HTML") return c.html = ustr(v), setText(c.hwnd, htmlToText(v)), true;
      if (c.kind == K::Edit && p == u"PASSWORDCHAR") {
        // Only the first character is used; an empty value sets zero, which removes the mask.
        SendMessageW(c.hwnd, EM_SETPASSWORDCHAR, v.empty() ? 0 : WPARAM(v[0]), 0);
        InvalidateRect(c.hwnd, nullptr, TRUE);
        return true;
      }
      // File loading and saving apply only to memos, and their result is returned to the caller.
      if (c.kind == K::Memo && p == u"LOADFROMFILE") return loadText(c, v);
      if (c.kind == K::Memo && p == u"SAVETOFILE") return saveText(c, v);
      break;
    case K::Button:
      if (p == u"CAPTION") return setText(c.hwnd, v), true;
      if (p == u"MODALRESULT") return c.modalResult = n, true;
      if (p == u"DEFAULT") return setDefault(c, yes), true;
      if (p == u"LOADBITMAP" || p == u"GLYPH") return setGlyph(c, bitmapFromFile(v)), true;
      // The text is kept as given so BITMAPDATA reads it back unchanged, and its decoded bytes
      // become the glyph.
      if (p == u"BITMAPDATA") return c.bitmapData = ustr(v), setGlyph(c, bitmapFromBytes(bitmapDataBytes(v))), true;
      if (p == u"FILENAME") return c.filename = ustr(v), true;
      if (p == u"INITIALDIR") return c.initialDir = ustr(v), true;
      if (p == u"FILTER") return c.filter = ustr(v), true;
      if (p == u"BROWSESTYLE") {
        // fbSave stores 2, fbFolder stores 3, and any other value stores 1, which reads back as
        // fbOpen.
        c.browse = equalsNoCaseAscii(v, u"fbSave") ? 2 : equalsNoCaseAscii(v, u"fbFolder") ? 3 : 1;
        return true;
      }
      if (p == u"DOBROWSE") {
        // Only True runs the browse; other values are accepted and do nothing, and reading
        // DOBROWSE always gives False.
        if (yes) runBrowse(c);
        return true;
      }
      break;
    case K::Check:
      if (p == u"CAPTION") return setText(c.hwnd, v), true;
      if (p == u"CHECKED") {
        // BM_SETCHECK is sent only when the state differs from the wanted one.
        if ((SendMessageW(c.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED) != yes)
          SendMessageW(c.hwnd, BM_SETCHECK, yes ? BST_CHECKED : BST_UNCHECKED, 0);
        return true;
      }
      break;
    case K::List:
      if (p == u"ITEMS" || p == u"ITEMS.TEXT" || p == u"ITEMS.STRINGS" || (p == u"TEXT" && isCx(c))) {
        setListItems(c, v);
        return true;
      }
      if (p == u"ITEMINDEX" || p == u"SELECTEDINDEX") {
        if (GetWindowLongW(c.hwnd, GWL_STYLE) & LBS_EXTENDEDSEL) {
          // In an extended-selection list every item is deselected, item n is selected when n is 0
          // or more, and the caret moves to n, so at most one item ends selected; -1 clears the
          // selection.
          SendMessageW(c.hwnd, LB_SETSEL, FALSE, -1);
          if (n >= 0) SendMessageW(c.hwnd, LB_SETSEL, TRUE, n);
          SendMessageW(c.hwnd, LB_SETCARETINDEX, n, FALSE);
        } else {
          // A single-selection list is sent LB_SETCURSEL only when n differs from the current
          // selection.
          if (SendMessageW(c.hwnd, LB_GETCURSEL, 0, 0) != n) SendMessageW(c.hwnd, LB_SETCURSEL, n, 0);
        }
        return true;
      }
      if (p == u"MULTISELECT") return setMultiSelect(index, yes), true;
      if (p == u"SCROLLWIDTH") return SendMessageW(c.hwnd, LB_SETHORIZONTALEXTENT, n, 0), true;
      break;
    case K::Combo:
      if (p == u"ITEMS" || p == u"ITEMS.TEXT" || p == u"ITEMS.STRINGS" || p == u"LISTTEXT") {
        setComboItems(c, v);
        return true;
      }
      if (p == u"ITEMINDEX") {
        if (SendMessageW(c.hwnd, CB_GETCURSEL, 0, 0) != n) SendMessageW(c.hwnd, CB_SETCURSEL, n, 0);
        return true;
      }
      if (p == u"TEXT") {
        ustr s(v);
        // The exact-match search covers the whole list and is not case sensitive, so green selects
        // Green; a text not in the list gives -1, which clears the selection.
        SendMessageW(c.hwnd, CB_SETCURSEL, SendMessageW(c.hwnd, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(W(s))), 0);
        return true;
      }
      break;
    case K::Radio:
      if (p == u"CAPTION") return setText(c.hwnd, v), true;
      if (p == u"ITEMS" || p == u"ITEMS.TEXT" || p == u"ITEMS.STRINGS" || (p == u"TEXT" && isCx(c))) {
        // The checked position survives the rebuild: with items a, b, c and b checked, new items
        // x, y, z leave y checked, and a position past the new count leaves none checked.
        const int keep = radioIndex(c);
        auto items = lines(v);
        if (items == c.items) return true;  // the buttons are made again only for new items
        c.items = std::move(items);
        rebuildRadios(index);
        setRadioIndex(c, keep);
        return true;
      }
      if (p == u"ITEMINDEX") return setRadioIndex(c, n), true;
      break;
    case K::Progress:
      if (p == u"POSITION") return SendMessageW(c.hwnd, PBM_SETPOS, n, 0), true;
      if (p == u"MIN" || p == u"MAX") {
        // Both limits are read so one can change while the other stays, then they are set together
        // as a 32-bit range.
        int lo = int(SendMessageW(c.hwnd, PBM_GETRANGE, TRUE, 0)), hi = int(SendMessageW(c.hwnd, PBM_GETRANGE, FALSE, 0));
        (p == u"MIN" ? lo : hi) = n;
        SendMessageW(c.hwnd, PBM_SETRANGE32, lo, hi);
        return true;
      }
      if (p == u"STEP") return steps_[c.hwnd] = n, SendMessageW(c.hwnd, PBM_SETSTEP, n, 0), true;
      break;
    case K::Book:
      // selectPage ignores a page number out of range.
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
      // The result of loadCsv is not passed on; LOADFROMCSV always returns true.
      if (p == u"LOADFROMCSV") return loadCsv(c, v), true;
      break;
    default: break;
  }
  // A name that the component's kind does not know returns false.
  return false;
}

}  // namespace cx::dialogs
