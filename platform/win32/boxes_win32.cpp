// The message window (shared or one per message) and the input box, as plain Win32 windows.
#include <windows.h>
#include <commctrl.h>

#include <iterator>
#include <string>

#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_util.h"

namespace cx::platform::win32 {

namespace {

constexpr UINT kStayOnTopMsg = WM_USER + 1;  // posted on deactivation, handled once it has finished
// Control ids for the message window's date line and text, and the input box's edit and browse
// button; the push buttons use IDOK and IDCANCEL.
constexpr int kIdText = 101, kIdDate = 102, kIdEdit = 103, kIdBrowse = 104;

// Both are reset together only when the shared window is destroyed; while gSharedModal holds, a
// nested modal request refills the window instead of entering a second loop.
HWND gShared = nullptr;        // the shared message window
bool gSharedModal = false;     // the shared window is being shown modally

// A negative height asks for a character height of px pixels rather than a cell height; the caller
// owns the returned font and must delete it.
HFONT font(int px, BYTE charset = DEFAULT_CHARSET) {
  return CreateFontW(-px, 0, 0, 0, FW_NORMAL, 0, 0, 0, charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Sans Serif");
}

// SetForegroundWindow is restricted for threads that do not own the foreground, so this thread's
// input is attached to the foreground thread for the call and detached right after; null or
// destroyed handles are ignored.
void bringForward(HWND w) {
  if (!w || !IsWindow(w)) return;
  HWND fg = GetForegroundWindow();
  const DWORD fgThread = fg ? GetWindowThreadProcessId(fg, nullptr) : 0;
  const DWORD me = GetCurrentThreadId();
  // Attached only when another thread owns the foreground and the attach succeeds, so the detach
  // below runs only then.
  const bool attached = fgThread && fgThread != me && AttachThreadInput(me, fgThread, TRUE);
  SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow(w);
  if (attached) AttachThreadInput(me, fgThread, FALSE);
  if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
}

// ---- Message window ----------------------------------------------------------------------------

struct MessageState {
  // Stored in GWLP_USERDATA; allocated in createMessageWindow and freed, with both fonts, in
  // WM_DESTROY.
  HFONT formFont = nullptr, textFont = nullptr;
  bool stayOnTop = false;
  bool modalDone = false;
};

// Lays out in client pixels: a date strip at the top, the text down to the 53-pixel button band,
// widths clamped at zero. For a 400x230 client: middle is 230-91=139, the text is 382 wide and 121
// high, and the button sits at x 144, y 184.
void layoutMessage(HWND w) {
  RECT rc;
  GetClientRect(w, &rc);
  const int cw = rc.right, ch = rc.bottom;
  MoveWindow(GetDlgItem(w, kIdDate), 9, 5, cw - 18 > 0 ? cw - 18 : 0, 28, TRUE);
  const int middle = ch - 38 - 53;
  MoveWindow(GetDlgItem(w, kIdText), 9, 38 + 9, cw - 18 > 0 ? cw - 18 : 0, middle - 18 > 0 ? middle - 18 : 0, TRUE);
  // The button is centred in the bottom band whenever the window is resized.
  MoveWindow(GetDlgItem(w, IDOK), cw / 2 - 112 / 2, ch - 53 + (53 - 38) / 2, 112, 38, TRUE);
}

// Subclass procedure for the read-only text: Ctrl+A selects everything and Escape closes the
// parent. Claiming Escape in WM_GETDLGCODE lets the key reach this procedure as WM_KEYDOWN instead
// of going to dialog navigation.
LRESULT CALLBACK editKeys(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_KEYDOWN && wp == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
    SendMessageW(h, EM_SETSEL, 0, -1);
    return 0;
  }
  if (msg == WM_KEYDOWN && wp == VK_ESCAPE) {
    // Posting defers the close until this handler has returned.
    PostMessageW(GetParent(h), WM_CLOSE, 0, 0);
    return 0;
  }
  if (msg == WM_GETDLGCODE && lp) {
    auto* m = reinterpret_cast<MSG*>(lp);
    if (m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE) return DLGC_WANTMESSAGE;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

LRESULT CALLBACK messageProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until createMessageWindow stores the state and again after WM_DESTROY; the handlers that
  // use it check for that.
  auto* st = reinterpret_cast<MessageState*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  switch (msg) {
    case WM_SIZE: layoutMessage(w); return 0;
    case WM_COMMAND:
      // OK and Escape both destroy the window, which ends modalLoop because it polls IsWindow.
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) DestroyWindow(w);
      return 0;
    case WM_CLOSE: DestroyWindow(w); return 0;
    case WM_ACTIVATEAPP:
      // wParam is zero when the application loses activation; a stay-on-top window then reasserts
      // HWND_TOPMOST.
      if (!wp && st && st->stayOnTop) PostMessageW(w, kStayOnTopMsg, 0, 0);
      break;
    case kStayOnTopMsg:
      SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
      return 0;
    case WM_CTLCOLORSTATIC:
      // The read-only text sits on the button face, as the rest of the window.
      SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_DESTROY:
      // Only this window's own reference is cleared: a newer shared window keeps its own.
      if (gShared == w) {
        gShared = nullptr;
        gSharedModal = false;
      }
      if (st) {
        DeleteObject(st->formFont);
        DeleteObject(st->textFont);
        delete st;
        // Clearing the pointer keeps later messages from reaching the freed state.
        SetWindowLongPtrW(w, GWLP_USERDATA, 0);
      }
      return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

// Registers the class on first use; later calls find it already registered.
const wchar_t* messageClass() {
  registerWindowClass(L"TfrmMessage", messageProc);
  return L"TfrmMessage";
}

// Creates the hidden 408x262 window, owned by dialogOwner, with its three controls; the caller
// places, fills and shows it. The date line and button use a 17-pixel font, the text an 18-pixel
// OEM-charset one.
HWND createMessageWindow(uview caption) {
  ustr cap(caption);
  HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, messageClass(), W(cap), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                           0, 0, 408, 262, dialogOwner(), nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!w) return nullptr;
  auto* st = new MessageState;
  st->formFont = font(17);
  st->textFont = font(18, OEM_CHARSET);
  SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(st));
  HINSTANCE hi = GetModuleHandleW(nullptr);
  HWND date = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, w, HMENU(INT_PTR(kIdDate)), hi, nullptr);
  HWND text = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 0, 0, w,
                              HMENU(INT_PTR(kIdText)), hi, nullptr);
  HWND ok = CreateWindowExW(0, L"BUTTON", L"&OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, w,
                            HMENU(INT_PTR(IDOK)), hi, nullptr);
  SendMessageW(date, WM_SETFONT, WPARAM(st->formFont), FALSE);
  SendMessageW(ok, WM_SETFONT, WPARAM(st->formFont), FALSE);
  SendMessageW(text, WM_SETFONT, WPARAM(st->textFont), FALSE);
  // Subclass id 1 installs editKeys on the text control.
  SetWindowSubclass(text, editKeys, 1, 0);
  // Places the new controls now; WM_SIZE repositions them on every later resize.
  layoutMessage(w);
  return w;
}

// Sets size and place: size when non-zero, then the position (centred on an axis when asked).
void placeMessage(HWND w, const MessageRequest& r, bool keep) {
  RECT wr;
  GetWindowRect(w, &wr);
  int width = wr.right - wr.left, height = wr.bottom - wr.top, left = wr.left, top = wr.top;
  // With keep set, the current size is used and, unless centring is asked, the current place too,
  // so a reused shared window stays where it was.
  if (!keep) {
    if (r.width != 0) width = r.width;
    if (r.height != 0) height = r.height;
  }
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (r.centered) {
    // For a 1920x1080 screen and a 408x262 window: left 756, top 409.
    left = sw / 2 - width / 2;
    top = sh / 2 - height / 2;
  } else if (!keep) {
    top = r.centerY ? sh / 2 - height / 2 : r.top;
    left = r.centerX ? sw / 2 - width / 2 : r.left;
  }
  SetWindowPos(w, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void fillMessage(HWND w, const MessageRequest& r) {
  ustr date = r.dateTime;
  SetDlgItemTextW(w, kIdDate, W(date));
  // The edit control wants CR LF line breaks.
  ustr text;
  for (size_t i = 0; i < r.text.size(); ++i) {
    // A bare \n gets a \r before it, while an existing \r\n is left alone: "a\nb\r\nc" becomes
    // "a\r\nb\r\nc".
    if (r.text[i] == u'\n' && (i == 0 || r.text[i - 1] != u'\r')) text += u'\r';
    text += r.text[i];
  }
  SetDlgItemTextW(w, kIdText, W(text));
  // stayOnTop is stored so WM_ACTIVATEAPP can reassert topmost after the application is
  // deactivated.
  if (auto* st = reinterpret_cast<MessageState*>(GetWindowLongPtrW(w, GWLP_USERDATA))) st->stayOnTop = r.stayOnTop;
  if (r.stayOnTop) SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

bool WinDialogs::interactive() { return true; }

// Waits in a message loop of its own until the window is gone or the stop is asked.
void WinDialogs::modalLoop(HWND w) {
  // The owner is disabled for the loop's duration, as a modal dialog would do, and re-enabled
  // afterwards.
  if (dialogOwner()) EnableWindow(dialogOwner(), FALSE);
  while (IsWindow(w)) {
    // cancelCheck_ is polled at least every 50 ms, because the wait below returns after that time
    // even with no input.
    if (cancelCheck_ && cancelCheck_()) {
      DestroyWindow(w);
      break;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG m;
    while (IsWindow(w) && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      // WM_QUIT is reposted so the outer loop also sees it, and the window is dropped.
      if (m.message == WM_QUIT) {
        PostQuitMessage(int(m.wParam));
        DestroyWindow(w);
        break;
      }
      // IsDialogMessageW gives the window's controls Tab navigation and Enter and Escape handling.
      if (IsDialogMessageW(w, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  if (dialogOwner()) EnableWindow(dialogOwner(), TRUE);
}

void WinDialogs::messageWindow(const MessageRequest& r) {
  if (dialogOwner()) SetForegroundWindow(dialogOwner());
  HWND w;
  bool keep = r.keepPlace;
  // newWindow makes an unshared window each time; otherwise the shared one is created on first use
  // and then reused, keeping its place when keepPlace is set.
  if (r.newWindow) {
    w = createMessageWindow(r.caption);
    keep = false;
  } else {
    if (!gShared) {
      gShared = createMessageWindow(r.caption);
      keep = false;
    }
    // A modal message never reuses a window that is open without waiting: that one closes.
    if (r.modal && gShared && IsWindowVisible(gShared) && !gSharedModal) {
      DestroyWindow(gShared);
      gShared = createMessageWindow(r.caption);
    }
    w = gShared;
  }
  // Creation can fail; nothing is shown then.
  if (!w) return;
  placeMessage(w, r, keep);
  fillMessage(w, r);
  // Non-modal: shown without activation, and the call returns at once; the window closes itself on
  // OK, Escape or close.
  if (!r.modal) {
    ShowWindow(w, SW_SHOWNOACTIVATE);
    bringForward(w);
    return;
  }
  // A window already shown modally (by an outer command) just takes the new text.
  if (w == gShared && gSharedModal) return;
  // Marked before the loop so a nested modal request during it only refills the window; WM_DESTROY
  // clears the mark.
  if (w == gShared) gSharedModal = true;
  ShowWindow(w, SW_SHOW);
  bringForward(w);
  modalLoop(w);
}

// Only the shared window is destroyed; windows made with newWindow stay open.
void WinDialogs::closeMessageWindows() {
  if (gShared) DestroyWindow(gShared);
  gShared = nullptr;
}

// ---- Input box ---------------------------------------------------------------------------------

namespace {

// Lives on inputBox's stack and reaches inputProc through GWLP_USERDATA. A browse value of 2
// selects folder browsing, and any other non-zero value selects file opening.
struct InputState {
  int browse = 1;
  ustr filter;
  bool ok = false;
  HFONT font = nullptr;
};

void browse(HWND w, InputState& st) {
  HWND edit = GetDlgItem(w, kIdEdit);
  const ustr chosen = browseFor(w, st.browse == 2 ? 3 : 1, st.filter, uview(), uview(), u"Browse For Folder", false);
  if (!chosen.empty()) SetWindowTextW(edit, W(chosen));
}

// OK sets ok before hiding; Cancel, close and the time-out only hide, so ok stays false. Hiding
// ends inputBox's loop, which then reads the text and destroys the window.
LRESULT CALLBACK inputProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = reinterpret_cast<InputState*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  switch (msg) {
    case WM_COMMAND:
      // Commands that arrive before the state is attached go to default handling.
      if (!st) break;
      if (LOWORD(wp) == IDOK) {
        st->ok = true;
        ShowWindow(w, SW_HIDE);
      } else if (LOWORD(wp) == IDCANCEL) {
        ShowWindow(w, SW_HIDE);
      } else if (LOWORD(wp) == kIdBrowse) {
        browse(w, *st);
      }
      return 0;
    case WM_TIMER:
      KillTimer(w, 1);
      ShowWindow(w, SW_HIDE);  // the time-out closes the box as a cancel would
      return 0;
    case WM_CLOSE: ShowWindow(w, SW_HIDE); return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

const wchar_t* inputClass() {
  registerWindowClass(L"TfrmInput", inputProc);
  return L"TfrmInput";
}

}  // namespace

std::optional<InputAnswer> WinDialogs::inputBox(const InputRequest& r) {
  // The previously active window gets the foreground back once the box closes.
  HWND previous = GetForegroundWindow();
  bringForward(dialogOwner());
  InputState st;
  st.browse = r.browse;
  st.filter = r.hasFilter ? r.filter : ustr(u"All Files|*.*");
  st.font = font(11);
  HINSTANCE hi = GetModuleHandleW(nullptr);
  ustr caption = r.caption;
  HWND w = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, inputClass(), W(caption),
                           WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 313, 86, dialogOwner(), nullptr, hi, nullptr);
  if (!w) {
    DeleteObject(st.font);
    // A window that cannot be created gives a default answer rather than no answer.
    return InputAnswer{};
  }
  SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&st));

  // The prompt wraps within 281 to 432 pixels; the box grows around it.
  HDC dc = GetDC(w);
  HGDIOBJ old = SelectObject(dc, st.font);
  ustr prompt = r.prompt;
  RECT one = {0, 0, 0, 0};
  // The prompt is first measured on one line, and that width, clamped to 281..432, becomes the
  // wrap width. A 600-pixel prompt wraps at 432 and the client grows to 464 wide; a short prompt
  // keeps 281 and the 313 minimum.
  DrawTextW(dc, W(prompt), -1, &one, DT_CALCRECT | DT_SINGLELINE);
  int labelWidth = one.right < 281 ? 281 : one.right > 432 ? 432 : one.right;
  RECT wrap = {0, 0, labelWidth, 0};
  DrawTextW(dc, W(prompt), -1, &wrap, DT_CALCRECT | DT_WORDBREAK);
  SelectObject(dc, old);
  ReleaseDC(w, dc);
  // At least one 13-pixel line high, even for an empty prompt.
  const int labelHeight = wrap.bottom > 13 ? wrap.bottom : 13;
  // Example: a two-line prompt 26 pixels high puts the edit at 31 and the buttons at 63, and the
  // client is 93 high.
  const int editTop = labelHeight + 5, editHeight = 21, panelTop = editTop + editHeight + 11;
  const int clientWidth = labelWidth + 32 > 313 ? labelWidth + 32 : 313;

  HWND label = CreateWindowExW(0, L"STATIC", W(prompt), WS_CHILD | WS_VISIBLE, 5, 0, labelWidth, labelHeight, w,
                               nullptr, hi, nullptr);
  DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | (r.password ? ES_PASSWORD : 0);
  ustr initial = r.initial;
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", W(initial), editStyle, 5, editTop, 276, editHeight, w,
                              HMENU(INT_PTR(kIdEdit)), hi, nullptr);
  if (r.password) SendMessageW(edit, EM_SETPASSWORDCHAR, L'*', 0);
  // Always created, but visible only when browsing is asked for.
  HWND browseButton = CreateWindowExW(0, L"BUTTON", L"...", WS_CHILD | WS_TABSTOP | (r.browse != 0 ? WS_VISIBLE : 0),
                                      283, editTop, 25, editHeight, w, HMENU(INT_PTR(kIdBrowse)), hi, nullptr);
  HWND ok = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, panelTop, 73,
                            25, w, HMENU(INT_PTR(IDOK)), hi, nullptr);
  HWND cancel = CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 84, panelTop, 73, 25, w,
                                HMENU(INT_PTR(IDCANCEL)), hi, nullptr);
  // All five controls share st.font, which is deleted only after the window is destroyed.
  for (HWND c : {label, edit, browseButton, ok, cancel}) SendMessageW(c, WM_SETFONT, WPARAM(st.font), FALSE);

  // The client rectangle is turned into an outer window size for the same styles, then centred on
  // the primary screen.
  RECT rc = {0, 0, clientWidth, panelTop + 30};
  AdjustWindowRectEx(&rc, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME);
  const int width = rc.right - rc.left, height = rc.bottom - rc.top;
  SetWindowPos(w, HWND_TOP, GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2, GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2,
               width, height, SWP_NOOWNERZORDER);
  // Timer id 1 matches the KillTimer in inputProc; a non-positive timeout sets no timer.
  if (r.timeoutMs > 0) SetTimer(w, 1, UINT(r.timeoutMs), nullptr);
  ShowWindow(w, SW_SHOW);
  bringForward(w);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);

  // The box hides itself when answered; the loop then ends.
  if (dialogOwner()) EnableWindow(dialogOwner(), FALSE);
  // Same polling as modalLoop, but it ends when the box is hidden rather than destroyed, so the
  // edit can still be read afterwards.
  while (IsWindowVisible(w)) {
    if (cancelCheck_ && cancelCheck_()) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG m;
    while (IsWindowVisible(w) && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        PostQuitMessage(int(m.wParam));
        ShowWindow(w, SW_HIDE);
        break;
      }
      if (IsDialogMessageW(w, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  if (dialogOwner()) EnableWindow(dialogOwner(), TRUE);
  InputAnswer a;
  // A stop requested while the box was open counts as a cancel even if OK was pressed.
  a.ok = st.ok && !(cancelCheck_ && cancelCheck_());
  const int n = GetWindowTextLengthW(edit);
  // n+1 units leave room for the terminator that GetWindowTextW writes.
  std::wstring buf(size_t(n) + 1, L'\0');
  GetWindowTextW(edit, buf.data(), n + 1);
  a.text = U16(buf.c_str());
  // Destroyed only after its text is read; st lives on this frame, so messages sent during
  // destruction still find it.
  DestroyWindow(w);
  DeleteObject(st.font);
  if (previous) bringForward(previous);
  return a;
}

}  // namespace cx::platform::win32
