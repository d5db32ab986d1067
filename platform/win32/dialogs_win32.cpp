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

int WinDialogs::messageDlg(uview text, int kind, unsigned buttons) {
  std::vector<const ButtonSpec*> wanted;
  for (const auto& b : kButtons)
    if (buttons & b.bit) wanted.push_back(&b);
  if (wanted.empty()) wanted.push_back(&kButtons[2]);
  if (wanted.size() > 3) wanted.resize(3);
  const Layout& layout = kLayouts[wanted.size() - 1];

  HWND previous = GetForegroundWindow();
  tRelabel = &wanted;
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
  if (previous) SetForegroundWindow(previous);

  for (size_t i = 0; i < wanted.size(); ++i)
    if (layout.ids[i] == id) return wanted[i]->result;
  // Closed without a button (Escape): the last button of the box answers, as a Cancel would.
  return wanted.back()->result;
}

void WinDialogs::setBusyCursor(bool busy) { SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW)); }

}  // namespace cx::platform::win32
