// The dialog window: made, shown (modal or not), closed, and what its controls report.
#include "dialogs/dialog_window_win32.h"

#include "dialogs/bitmap_data.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_util.h"
#include "vars/numconv.h"

namespace cx::dialogs {

using platform::win32::W;
using platform::win32::U16;
using platform::win32::browseFor;


// Sizes the buffer from GetWindowTextLengthW plus one slot for the terminating zero, then converts
// the wide text up to its first zero.
ustr windowText(HWND h) {
  const int n = GetWindowTextLengthW(h);
  std::wstring buf(size_t(n) + 1, L'\0');
  GetWindowTextW(h, buf.data(), n + 1);
  return U16(buf.c_str());
}

// Splits at each LF and drops one CR just before it. For example, "a\r\nb\n" gives "a","b" and
// "a\n\nb" gives "a","","b". An empty text gives no lines, but "\n" alone gives one empty line.
std::vector<ustr> lines(uview text) {
  std::vector<ustr> out;
  if (text.empty()) return out;
  size_t from = 0;
  while (from <= text.size()) {
    size_t nl = text.find(u'\n', from);
    size_t end = nl == uview::npos ? text.size() : nl;
    // A CR counts only when it is the last character before the break; a CR anywhere else stays in
    // the line.
    size_t cut = end > from && text[end - 1] == u'\r' ? end - 1 : end;
    out.emplace_back(text.substr(from, cut - from));
    if (nl == uview::npos) break;
    from = nl + 1;
    if (from == text.size()) break;  // a closing line break adds no line
  }
  return out;
}

// Lines are joined with CR LF and no break after the last one, so crlf(lines(x)) turns lone LFs
// into CR LF and drops a closing break.
ustr joinLines(const std::vector<ustr>& l) {
  ustr out;
  for (size_t i = 0; i < l.size(); ++i) out += (i ? u"\r\n" : u"") + l[i];
  return out;
}

// A bitmap from a checked bitmap file image.
HBITMAP bitmapFromBytes(const std::string& bytes) {
  BitmapInfo info;
  // checkBitmap returns an empty text when the image passes; any message means a faulty image. It
  // also fills info, whose pixelOffset is used below.
  if (bytes.empty() || !checkBitmap(bytes, info).empty()) return nullptr;
  // The BITMAPINFO begins right after the 14-byte file header of a bitmap file image.
  const auto* bih = reinterpret_cast<const BITMAPINFO*>(bytes.data() + 14);
  // The bitmap is created compatible with the screen's device context, which is released as soon
  // as the bitmap exists.
  HDC dc = GetDC(nullptr);
  HBITMAP bmp = CreateDIBitmap(dc, &bih->bmiHeader, CBM_INIT, bytes.data() + info.pixelOffset, bih, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return bmp;
}

HBITMAP bitmapFromFile(uview file) {
  ustr f(file);
  // LoadImageW reads the file itself and gives nullptr when it cannot be loaded as a bitmap.
  return static_cast<HBITMAP>(LoadImageW(nullptr, W(f), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}


// Keyword dialogs start with the program path as their action value, form dialogs with an empty
// one. registerClasses must run before CreateWindowExW because the window uses the class it
// registers.
WinDialog::WinDialog(bool keyword, uview programPath) : keyword_(keyword) {
  action_ = keyword ? ustr(programPath) : ustr();
  registerClasses();
  hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, L"TCustomDialog", L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                          CW_USEDEFAULT, 400, 300, platform::win32::dialogOwner(), nullptr, GetModuleHandleW(nullptr), nullptr);
  // The stored pointer is how dialogProc reaches proc; messages sent during CreateWindowExW arrive
  // before it is set and go to DefWindowProcW.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The window font is the system message font, kept both as a LOGFONTW and as an HFONT that the
  // destructor frees.
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
  windowFont_ = ncm.lfMessageFont;
  windowHFont_ = CreateFontIndirectW(&windowFont_);
}

WinDialog::~WinDialog() {
  if (IsWindow(hwnd_)) {
    // Clearing the user data first keeps messages sent during DestroyWindow from reaching this
    // object through dialogProc.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  // Each component's own font, brush and bitmap are freed only after the window and its controls
  // are gone.
  for (Comp& c : comps_) {
    if (c.hfont) DeleteObject(c.hfont);
    if (c.brush) DeleteObject(c.brush);
    if (c.bitmap) DeleteObject(c.bitmap);
  }
  if (windowHFont_) DeleteObject(windowHFont_);
  if (measureDc_) DeleteDC(measureDc_);
  if (windowBrush_) DeleteObject(windowBrush_);
}

std::vector<ComponentInfo> WinDialog::components() {
  std::vector<ComponentInfo> out;
  out.reserve(comps_.size());
  // A radio group reports the handle of its frame.
  for (const Comp& c : comps_) out.push_back({c.name, c.cls, uint64_t(reinterpret_cast<uintptr_t>(c.hwnd))});
  return out;
}

void WinDialog::setAction(uview value) {
  // An unchanged value tells no one; each real change goes to the action listener together with
  // the dialog's name.
  if (action_ == value) return;
  action_ = ustr(value);
  if (actionListener()) actionListener()(name_, action_);
}

void WinDialog::show() {
  // A dialog with a task-bar button of its own takes the place of the program's button there.
  if (GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_APPWINDOW) {
    if (HWND app = platform::win32::dialogOwner()) ShowWindow(app, SW_HIDE);
  }
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
}

// Runs its own message loop. The owner is disabled, and the loop ends when a button or close sets
// modalResult_ to a nonzero value. It also ends, with 2, when the window is hidden, when cancel
// returns true or on WM_QUIT.
int WinDialog::showModal(const std::function<bool()>& cancel) {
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
    // Waits at most 50 ms, so cancel and visibility are checked even when no messages come.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG m;
    // Testing modalResult_ here stops right after the message that ended the showing and leaves
    // later messages queued.
    while (modalResult_ == 0 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        // WM_QUIT is posted again so the outer message loop also sees it and ends.
        PostQuitMessage(int(m.wParam));
        modalResult_ = 2;
        break;
      }
      // IsDialogMessageW handles Tab and arrow navigation between the controls.
      if (IsDialogMessageW(hwnd_, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  modal_ = false;
  // The owner is enabled again before hiding, so activation can go back to it; the earlier
  // foreground window is restored only if it still exists.
  if (owner) EnableWindow(owner, TRUE);
  ShowWindow(hwnd_, SW_HIDE);
  if (previous && IsWindow(previous)) SetForegroundWindow(previous);
  return modalResult_;
}

void WinDialog::close(bool withoutHandler) {
  // withoutHandler skips the action change, so no listener hears "2". Either way a modal showing
  // ends with 2, and the window is only hidden, never destroyed.
  if (!withoutHandler) setAction(u"2");
  if (modal_) modalResult_ = 2;
  ShowWindow(hwnd_, SW_HIDE);
}

// ---- Messages -------------------------------------------------------------------------------

LRESULT WinDialog::proc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      // The close handler installed at creation: action "2", then hidden.
      close(false);
      raiseEvent(u"", u"OnClose", {u"1"});  // the close action: hide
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
      // The tab book's control id gives its component index through kFirstId.
      if (nm->code == TCN_SELCHANGE) {
        const int i = int(nm->idFrom) - kFirstId;
        if (i >= 0 && size_t(i) < comps_.size()) showActivePage(i);
      }
      return 0;
    }
    case WM_SIZE:
      // Books that fill the window take the new client size from the message and lay their pages
      // out again.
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
        // The text colour is set even when the background falls through to the window colour or
        // the default.
        if (c->hasFontColor) SetTextColor(dc, c->fontColor);
        if (c->kind == K::Label && c->transparent) {
          SetBkMode(dc, TRANSPARENT);
          // A null brush lets a transparent label show whatever lies behind it.
          return LRESULT(GetStockObject(NULL_BRUSH));
        }
        if (c->hasColor) {
          SetBkColor(dc, c->color);
          return LRESULT(c->brush);
        }
      }
      // Edit and list box backgrounds never take the window colour.
      if (hasColor_ && msg != WM_CTLCOLOREDIT && msg != WM_CTLCOLORLISTBOX) {
        SetBkColor(dc, color_);
        return LRESULT(windowBrush_);
      }
      break;
    }
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

// Radio buttons map back to their group, and they are searched only after no component's own
// window matched.
WinDialog::Comp* WinDialog::byHwnd(HWND h) {
  for (Comp& c : comps_)
    if (c.hwnd == h) return &c;
  for (Comp& c : comps_)
    for (HWND r : c.radios)
      if (r == h) return &c;
  return nullptr;
}

void WinDialog::changed(const Comp& c) {
  // Only named components of keyword dialogs are queued, as "dialog:control".
  if (keyword_ && !c.name.empty()) pendingDialogChanges().push_back(name_ + u":" + c.name);
}

void WinDialog::changedAndRaise(const Comp& c, uview event) {
  changed(c);
  raiseEvent(c.name, event, {});
}

// Last in its message: an attached handler may close the dialog or end the run that owns it.
void WinDialog::raiseEvent(uview object, uview event, const std::vector<ustr>& values) {
  auto& listener = objectEventListener();
  if (!listener) return;
  auto call = listener;  // the handler may replace the listener
  // Copies are made because object may view a name inside comps_, and the handler may change or
  // destroy the dialog.
  const ustr dialog = name_, obj(object);
  call(dialog, obj, event, values);
}

void WinDialog::command(int id, int code, HWND from) {
  // Menu ids are checked before component ids; each one sets its result number as the action.
  if (auto it = menuResults_.find(UINT(id)); it != menuResults_.end()) {
    setAction(toDecimal(it->second));
    return;
  }
  // A cancel command with no control window closes the dialog as the close box does.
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
      // Keyword buttons set their result number as the action, even when it is 0.
      if (keyword_) setAction(toDecimal(c.result));
      // A nonzero modal result ends a modal showing at the loop's next check.
      if (c.modalResult != 0 && modal_) modalResult_ = c.modalResult;
      raiseEvent(c.name, u"OnClick", {});
      return;
    case K::Image:
      if (code != STN_CLICKED) return;
      // An image is clickable only with a result above 0.
      if (keyword_ && c.result > 0) setAction(toDecimal(c.result));
      raiseEvent(c.name, u"OnClick", {});
      return;
    case K::Edit:
    case K::Memo:
      if (code == EN_CHANGE) changedAndRaise(c, u"OnChange");
      return;
    case K::List:
      if (code == LBN_SELCHANGE) changedAndRaise(c, u"OnClick");
      return;
    case K::Combo:
      if (code == CBN_SELCHANGE) changedAndRaise(c, u"OnChange");
      return;
    case K::Check:
    case K::Radio:
      if (code == BN_CLICKED) changedAndRaise(c, u"OnClick");
      return;
    // Menu items raise OnClick whatever the notification code.
    case K::MenuItem: raiseEvent(c.name, u"OnClick", {}); return;
    default: return;
  }
}

LRESULT CALLBACK WinDialog::memoKeys(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  // The high bit of GetKeyState means Control is held down. Ctrl+A selects the whole text and is
  // swallowed.
  if (msg == WM_KEYDOWN && wp == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
    SendMessageW(h, EM_SETSEL, 0, -1);
    return 0;
  }
  return DefSubclassProc(h, msg, wp, lp);
}


namespace {

LRESULT CALLBACK dialogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<WinDialog*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  // Windows without a dialog pointer get default handling: those not yet linked, or already
  // unlinked by the destructor.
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
      // Forwarding to the root window lets proc see controls at any depth; their ids still index
      // comps_.
      HWND top = GetAncestor(h, GA_ROOT);
      return SendMessageW(top, msg, wp, lp);
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

void WinDialog::registerClasses() {
  // The static flag makes registration run once; later dialogs reuse the registered classes.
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
  // A linked edit's hint holds "folder,file", split at the first comma. For example, "docs,a.txt"
  // gives folder "docs" and file "a.txt". A hint without a comma is all folder, with an empty file
  // name.
  if (edit) {
    filter = edit->filter;
    const size_t comma = edit->hint.find(u',');
    folder = edit->hint.substr(0, comma);
    file = comma == ustr::npos ? ustr() : edit->hint.substr(comma + 1);
  }
  // The last argument is true only for a button's own browse.
  const ustr chosen = browseFor(hwnd_, mode, filter, folder, file, edit ? u"Browse For Folder" : u"Folders", !edit);
  // An empty choice leaves the linked edit as it was. For a button's own open or save browse it
  // keeps the old file name, while the folder mode always stores the result.
  if (edit) {
    if (!chosen.empty()) setText(edit->hwnd, chosen);
  } else if (mode == 3 || !chosen.empty()) {
    c.filename = chosen;  // the folder browser leaves an empty name when cancelled
  }
}

}  // namespace cx::dialogs
