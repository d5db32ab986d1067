// A small Windows program the tests run beside the runtime under Wine: it presses keys as a user
// would and looks for windows.
//   testtool keys stop|pause        Shift+Esc, or Pause
//   testtool close TITLE            posts a close message to the top-level window titled TITLE
//   testtool wait TITLE MS          exits 0 when a visible top-level window titled TITLE exists within MS
//   testtool click TITLE BUTTON     clicks the button captioned BUTTON in the window titled TITLE
//   testtool settext TITLE N TEXT   puts TEXT into the N-th (0-based) edit control of the window
//   testtool text TITLE N           prints the text of the N-th edit control of the window
//   testtool select TITLE N ITEM    selects ITEM in the N-th list box of the window
//   testtool check TITLE BUTTON     clicks a check box or radio button by caption (as click)
//   testtool count TITLE            prints how many visible top-level windows carry TITLE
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

struct VisibleSearch {
  const wchar_t* title;
  HWND found;
};

static BOOL CALLBACK findVisibleTitle(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<VisibleSearch*>(lp);
  wchar_t text[256] = {};
  GetWindowTextW(h, text, 256);
  if (IsWindowVisible(h) && wcscmp(text, s->title) == 0) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}

// A visible top-level window titled title: programs keep hidden windows of the same title (a dialog
// that is defined but not shown), which a user could not reach.
static HWND findVisible(const wchar_t* title) {
  VisibleSearch s{title, nullptr};
  EnumWindows(findVisibleTitle, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

struct ClassSearch {
  const wchar_t* cls;
  int index;
  HWND found;
};

static BOOL CALLBACK findNth(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<ClassSearch*>(lp);
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  if (_wcsicmp(cls, s->cls) == 0 && s->index-- == 0) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}

// The N-th child of a class in the visible top-level window titled title.
static HWND nthChild(const wchar_t* title, const wchar_t* cls, int n) {
  HWND h = findVisible(title);
  if (!h) return nullptr;
  ClassSearch s{cls, n, nullptr};
  EnumChildWindows(h, findNth, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

struct TitleCount {
  const wchar_t* title;
  int count;
};

static BOOL CALLBACK countTitle(HWND h, LPARAM lp) {
  auto* c = reinterpret_cast<TitleCount*>(lp);
  wchar_t text[256] = {};
  GetWindowTextW(h, text, 256);
  if (IsWindowVisible(h) && wcscmp(text, c->title) == 0) ++c->count;
  return TRUE;
}

int wmain(int argc, wchar_t** argv) {
  if (argc >= 5 && wcscmp(argv[1], L"settext") == 0) {
    HWND e = nthChild(argv[2], L"Edit", _wtoi(argv[3]));
    if (!e) return 1;
    SendMessageW(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]));
    // What a user's typing would report to the owner.
    SendMessageW(GetParent(e), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(e), EN_CHANGE), reinterpret_cast<LPARAM>(e));
    return 0;
  }
  if (argc >= 4 && wcscmp(argv[1], L"text") == 0) {
    HWND e = nthChild(argv[2], L"Edit", _wtoi(argv[3]));
    if (!e) return 1;
    // GetWindowText does not ask a control of another process for its text; the message does.
    wchar_t text[4096] = {};
    SendMessageW(e, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    char* utf8 = new char[size_t(n)];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, n, nullptr, nullptr);
    std::printf("%s\n", utf8);
    delete[] utf8;
    return 0;
  }
  if (argc >= 5 && wcscmp(argv[1], L"select") == 0) {
    HWND l = nthChild(argv[2], L"ListBox", _wtoi(argv[3]));
    if (!l) return 1;
    LRESULT i = SendMessageW(l, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(argv[4]));
    if (i == LB_ERR) return 1;
    if (GetWindowLongW(l, GWL_STYLE) & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) SendMessageW(l, LB_SETSEL, TRUE, i);
    else SendMessageW(l, LB_SETCURSEL, WPARAM(i), 0);
    SendMessageW(GetParent(l), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(l), LBN_SELCHANGE), reinterpret_cast<LPARAM>(l));
    return 0;
  }
  if (argc >= 3 && wcscmp(argv[1], L"info") == 0) {
    HWND h = FindWindowW(nullptr, argv[2]);
    RECT r = {};
    GetWindowRect(h, &r);
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    std::printf("%p visible=%d %ld,%ld-%ld,%ld class=%ls\n", (void*)h, IsWindowVisible(h), r.left, r.top, r.right, r.bottom, cls);
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      GetClassNameW(c, cls, 64);
      std::printf("  child %ls\n", cls);
    }
    return 0;
  }
  if (argc >= 3 && wcscmp(argv[1], L"count") == 0) {
    TitleCount c{argv[2], 0};
    EnumWindows(countTitle, reinterpret_cast<LPARAM>(&c));
    std::printf("%d\n", c.count);
    return 0;
  }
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
      if (findVisible(argv[2])) return 0;
      Sleep(20);
    }
    return 1;
  }
  if (argc >= 4 && (wcscmp(argv[1], L"click") == 0 || wcscmp(argv[1], L"check") == 0)) {
    HWND h = findVisible(argv[2]);
    if (!h) return 1;
    ButtonSearch s{argv[3], nullptr};
    EnumChildWindows(h, findButton, reinterpret_cast<LPARAM>(&s));
    if (!s.found) return 1;
    PostMessageW(s.found, BM_CLICK, 0, 0);
    return 0;
  }
  std::fprintf(stderr, "usage: testtool keys stop|pause | close TITLE | wait TITLE MS | click|check TITLE BUTTON |"
               " settext TITLE N TEXT | text TITLE N | select TITLE N ITEM | count TITLE\n");
  return 2;
}
