#include <windows.h>

#include <vector>

#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_util.h"

namespace cx::platform::win32 {

namespace {

struct ButtonSpec {
  unsigned bit;
  const wchar_t* label;
  int result;
};

// In the order the buttons appear.
const ButtonSpec kButtons[] = {
    {mbYes, L"&Yes", mrYes},          {mbNo, L"&No", mrNo},           {mbOK, L"OK", mrOK},
    {mbCancel, L"Cancel", mrCancel},  {mbAbort, L"&Abort", mrAbort},  {mbRetry, L"&Retry", mrRetry},
    {mbIgnore, L"&Ignore", mrIgnore}, {mbAll, L"&All", mrOK},         {mbNoToAll, L"N&o to All", mrNo},
    {mbYesToAll, L"Yes to &All", mrYes}, {mbClose, L"&Close", mrCancel},
};

// The standard box with the same number of buttons; its buttons are relabelled as asked.
struct Layout {
  UINT type;
  int ids[3];
};
const Layout kLayouts[] = {
    {MB_OK, {IDOK, 0, 0}},
    {MB_OKCANCEL, {IDOK, IDCANCEL, 0}},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
};

thread_local const std::vector<const ButtonSpec*>* tRelabel = nullptr;
thread_local const Layout* tLayout = nullptr;
thread_local HHOOK tHook = nullptr;
thread_local HWND tBox = nullptr;
thread_local const std::function<bool()>* tCancel = nullptr;
thread_local bool tAsking = false;     // the open box is the one currently asking
thread_local bool tAnsweredYes = false;
HWND gOwner = nullptr;

// Makes a window the foreground window; when the foreground belongs to another thread, input is
// attached to that thread for the moment, as the system allows the switch only then.
void bringToFront(HWND w) {
  if (!w || !IsWindow(w)) return;
  HWND fg = GetForegroundWindow();
  const DWORD fgThread = fg ? GetWindowThreadProcessId(fg, nullptr) : 0;
  const DWORD me = GetCurrentThreadId();
  const bool attached = fgThread && fgThread != me && AttachThreadInput(me, fgThread, TRUE);
  if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
  SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetForegroundWindow(w);
  if (attached) AttachThreadInput(me, fgThread, FALSE);
}

LRESULT CALLBACK relabelHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_ACTIVATE && !tBox) tBox = reinterpret_cast<HWND>(wp);
  if (code == HCBT_ACTIVATE && tRelabel && tLayout) {
    HWND box = reinterpret_cast<HWND>(wp);
    for (size_t i = 0; i < tRelabel->size() && i < 3; ++i) SetDlgItemTextW(box, tLayout->ids[i], (*tRelabel)[i]->label);
    tRelabel = nullptr;
  }
  return CallNextHookEx(tHook, code, wp, lp);
}

// Runs inside the box's own message loop.
void CALLBACK cancelTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (tBox && tCancel && *tCancel && (*tCancel)()) EndDialog(tBox, IDCANCEL);
}

UINT iconFor(int kind) {
  switch (kind) {
    case mkWarning: return MB_ICONWARNING;
    case mkError: return MB_ICONERROR;
    case mkInformation: return MB_ICONINFORMATION;
    case mkConfirmation: return MB_ICONQUESTION;
    default: return 0;
  }
}

}  // namespace

void setDialogOwner(HWND owner) { gOwner = owner; }
HWND dialogOwner() { return gOwner; }

int WinDialogs::messageDlg(uview text, int kind, unsigned buttons) { return show(text, kind, buttons, false); }

int WinDialogs::askMessageDlg(uview text, int kind, unsigned buttons) { return show(text, kind, buttons, true); }

// Runs inside the asking box's modal loop (the idle timer is a timer of this thread).
void WinDialogs::answerAskingYes() {
  if (!tAsking || !tBox) return;
  tAnsweredYes = true;
  EndDialog(tBox, IDCANCEL);
}

int WinDialogs::show(uview text, int kind, unsigned buttons, bool asking) {
  std::vector<const ButtonSpec*> wanted;
  for (const auto& b : kButtons)
    if (buttons & b.bit) wanted.push_back(&b);
  if (wanted.empty()) wanted.push_back(&kButtons[2]);
  if (wanted.size() > 3) wanted.resize(3);
  const Layout& layout = kLayouts[wanted.size() - 1];

  HWND previous = GetForegroundWindow();
  bringToFront(gOwner);
  tRelabel = &wanted;
  tAsking = asking;
  tAnsweredYes = false;
  tLayout = &layout;
  tBox = nullptr;
  tCancel = &cancelCheck_;
  tHook = SetWindowsHookExW(WH_CBT, relabelHook, nullptr, GetCurrentThreadId());
  UINT_PTR timer = SetTimer(nullptr, 0, 50, cancelTimer);
  ustr body(text);
  ustr caption = u"Tarvane";
  int id = MessageBoxW(nullptr, W(body), W(caption), layout.type | iconFor(kind) | MB_TOPMOST | MB_SETFOREGROUND);
  KillTimer(nullptr, timer);
  if (tHook) UnhookWindowsHookEx(tHook);
  tHook = nullptr;
  tBox = nullptr;
  tCancel = nullptr;
  tRelabel = nullptr;
  tLayout = nullptr;
  tAsking = false;
  if (previous && previous != gOwner) bringToFront(previous);
  if (tAnsweredYes) {
    tAnsweredYes = false;
    return mrYes;
  }

  for (size_t i = 0; i < wanted.size(); ++i)
    if (layout.ids[i] == id) return wanted[i]->result;
  // Closed without a button (Escape): the last button of the box answers, as a Cancel would.
  return wanted.back()->result;
}

void WinDialogs::setBusyCursor(bool busy) { SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW)); }

}  // namespace cx::platform::win32
