// A small Windows program the tests run beside the runtime under Wine: it presses keys as a user
// would and looks for windows.
//   testtool keys stop|pause        Shift+Esc, or Pause
//   testtool close TITLE            posts a close message to the top-level window titled TITLE
//   testtool wait TITLE MS          exits 0 when a top-level window titled TITLE exists within MS
//   testtool click TITLE BUTTON     clicks the button captioned BUTTON in the window titled TITLE
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

static void press(WORD vk, bool shift) {
  INPUT in[4] = {};
  int n = 0;
  if (shift) {
    in[n].type = INPUT_KEYBOARD;
    in[n++].ki.wVk = VK_SHIFT;
  }
  in[n].type = INPUT_KEYBOARD;
  in[n++].ki.wVk = vk;
  in[n].type = INPUT_KEYBOARD;
  in[n].ki.wVk = vk;
  in[n++].ki.dwFlags = KEYEVENTF_KEYUP;
  if (shift) {
    in[n].type = INPUT_KEYBOARD;
    in[n].ki.wVk = VK_SHIFT;
    in[n++].ki.dwFlags = KEYEVENTF_KEYUP;
  }
  SendInput(UINT(n), in, sizeof(INPUT));
}

struct ButtonSearch {
  const wchar_t* caption;
  HWND found;
};

static BOOL CALLBACK findButton(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<ButtonSearch*>(lp);
  wchar_t text[128] = {};
  GetWindowTextW(h, text, 128);
  if (wcscmp(text, s->caption) == 0) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && wcscmp(argv[1], L"keys") == 0) {
    if (wcscmp(argv[2], L"stop") == 0) press(VK_ESCAPE, true);
    else if (wcscmp(argv[2], L"pause") == 0) press(VK_PAUSE, false);
    else return 2;
    return 0;
  }
  if (argc >= 3 && wcscmp(argv[1], L"close") == 0) {
    HWND h = FindWindowW(nullptr, argv[2]);
    if (!h) return 1;
    PostMessageW(h, WM_CLOSE, 0, 0);
    return 0;
  }
  if (argc >= 4 && wcscmp(argv[1], L"wait") == 0) {
    DWORD end = GetTickCount() + DWORD(_wtoi(argv[3]));
    while (GetTickCount() < end) {
      if (FindWindowW(nullptr, argv[2])) return 0;
      Sleep(20);
    }
    return 1;
  }
  if (argc >= 4 && wcscmp(argv[1], L"click") == 0) {
    HWND h = FindWindowW(nullptr, argv[2]);
    if (!h) return 1;
    ButtonSearch s{argv[3], nullptr};
    EnumChildWindows(h, findButton, reinterpret_cast<LPARAM>(&s));
    if (!s.found) return 1;
    PostMessageW(s.found, BM_CLICK, 0, 0);
    return 0;
  }
  std::fprintf(stderr, "usage: testtool keys stop|pause | close TITLE | wait TITLE MS | click TITLE BUTTON\n");
  return 2;
}
