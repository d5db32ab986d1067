// A program the desktop tests drive: it opens windows and standard controls from a description on its
// command line and logs every key, character, mouse and window message they receive to a file.
//
// Command line: target_app LOGFILE ITEM...   Items are read in order:
//   top TITLE X Y W H        a visible top-level window; the items below until the next top go into it
//   hidden TITLE             a hidden top-level window (at 0,0, 200x100)
//   child TITLE X Y W H      a visible child window with a caption, inside the current top-level window
//   hiddenchild TITLE        a hidden child window of the current top-level window
//   edit TEXT X Y W H        an edit control (its class cursor is the I-beam)
//   memo TEXT X Y W H        a multi-line edit control that keeps line breaks
//   button TEXT X Y W H      a push button
//   check TEXT X Y W H       a check box
//   list A|B|C X Y W H       a list box with those items
//   quad C1 C2 C3 C4         paints the current top-level window's client area in four quadrants
//                            (top left, top right, bottom left, bottom right), colours as COLORREF
//                            decimals (red + green*256 + blue*65536)
//   focus                    activates the current top-level window and focuses its last control
//   sleep MS                 waits (serving messages) before reading further items
//   close                    destroys the current top-level window
//   life MS                  ends the program after MS milliseconds (default 60000)
//   listview, tree, toolbar, menu, accessible: common controls, a menu bar and an accessible tree
//                            (tests/tools/target_controls.cpp)
// When all items are read, a line "origin WINDOW X Y W H" gives the screen position and size of each
// visible top-level window's client area, a line "control TEXT HANDLE" the handle (decimal) of each
// control, then the line "ready" is logged. The program ends when every top-level window
// it opened visibly is closed, or when its life ends.
//
// Log: one message per line, fields separated by blanks:
//   NAME WINDOW WPARAM LPARAM [details]
// WINDOW is the title or text the window was created with (blanks replaced by "_"); WPARAM and LPARAM in
// hexadecimal. Details: keys "vk=XX scan=XX ext=0|1 repeat=N up=0|1 mods=S|C|A|-" (the modifiers the
// receiving thread's keyboard state holds down when the key arrives); characters "char=XXXX";
// mouse "x=N y=N buttons=L|R|M|-" (client coordinates, buttons held); others none.
#include <windows.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/target_accessible.h"
#include "tests/tools/target_controls.h"

namespace {

FILE* gLog = nullptr;
std::map<HWND, std::wstring> gNames;
std::map<HWND, WNDPROC> gOriginal;
std::map<HWND, std::array<COLORREF, 4>> gQuads;
std::set<HWND> gTops;  // the visible top-level windows still open

std::wstring tag(HWND h) {
  auto it = gNames.find(h);
  std::wstring s = it == gNames.end() ? L"?" : it->second;
  for (auto& c : s)
    if (c == L' ') c = L'_';
  return s.empty() ? L"-" : s;
}

void logLine(const wchar_t* fmt, ...) {
  if (!gLog) return;
  wchar_t buf[512];
  va_list ap;
  va_start(ap, fmt);
  _vsnwprintf(buf, 511, fmt, ap);
  va_end(ap);
  buf[511] = 0;
  int n = WideCharToMultiByte(CP_UTF8, 0, buf, -1, nullptr, 0, nullptr, nullptr);
  std::string u(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, buf, -1, u.data(), n, nullptr, nullptr);
  std::fprintf(gLog, "%s\n", u.c_str());
  std::fflush(gLog);
}

const wchar_t* messageName(UINT m) {
  switch (m) {
    case WM_KEYDOWN:
      return L"WM_KEYDOWN";
    case WM_KEYUP:
      return L"WM_KEYUP";
    case WM_SYSKEYDOWN:
      return L"WM_SYSKEYDOWN";
    case WM_SYSKEYUP:
      return L"WM_SYSKEYUP";
    case WM_CHAR:
      return L"WM_CHAR";
    case WM_SYSCHAR:
      return L"WM_SYSCHAR";
    case WM_DEADCHAR:
      return L"WM_DEADCHAR";
    case WM_UNICHAR:
      return L"WM_UNICHAR";
    case WM_MOUSEMOVE:
      return L"WM_MOUSEMOVE";
    case WM_LBUTTONDOWN:
      return L"WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
      return L"WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK:
      return L"WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN:
      return L"WM_RBUTTONDOWN";
    case WM_RBUTTONUP:
      return L"WM_RBUTTONUP";
    case WM_RBUTTONDBLCLK:
      return L"WM_RBUTTONDBLCLK";
    case WM_MBUTTONDOWN:
      return L"WM_MBUTTONDOWN";
    case WM_MBUTTONUP:
      return L"WM_MBUTTONUP";
    case WM_MBUTTONDBLCLK:
      return L"WM_MBUTTONDBLCLK";
    case WM_MOUSEWHEEL:
      return L"WM_MOUSEWHEEL";
    case WM_ACTIVATE:
      return L"WM_ACTIVATE";
    case WM_SETFOCUS:
      return L"WM_SETFOCUS";
    case WM_KILLFOCUS:
      return L"WM_KILLFOCUS";
    case WM_CLOSE:
      return L"WM_CLOSE";
    case WM_MOVE:
      return L"WM_MOVE";
    case WM_SIZE:
      return L"WM_SIZE";
    case WM_SHOWWINDOW:
      return L"WM_SHOWWINDOW";
    case WM_COMMAND:
      return L"WM_COMMAND";
    default:
      return nullptr;
  }
}

void logMessage(HWND h, UINT m, WPARAM w, LPARAM l) {
  const wchar_t* name = messageName(m);
  if (!name) return;
  wchar_t details[128] = L"";
  if (m >= WM_KEYDOWN && m <= WM_SYSKEYUP && m != WM_CHAR && m != WM_DEADCHAR && m != WM_SYSCHAR &&
      m != WM_SYSDEADCHAR) {
    std::wstring mods;
    if (GetKeyState(VK_SHIFT) & 0x8000) mods += L'S';
    if (GetKeyState(VK_CONTROL) & 0x8000) mods += L'C';
    if (GetKeyState(VK_MENU) & 0x8000) mods += L'A';
    if (mods.empty()) mods = L"-";
    swprintf(details, 128, L" vk=%02X scan=%02X ext=%d repeat=%d up=%d mods=%ls", unsigned(w), unsigned((l >> 16) & 0xFF),
             int((l >> 24) & 1), int(l & 0xFFFF), int((l >> 31) & 1), mods.c_str());
  } else if (m == WM_CHAR || m == WM_SYSCHAR || m == WM_DEADCHAR || m == WM_UNICHAR) {
    swprintf(details, 128, L" char=%04X", unsigned(w));
  } else if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) {
    std::wstring b;
    if (w & MK_LBUTTON) b += L'L';
    if (w & MK_RBUTTON) b += L'R';
    if (w & MK_MBUTTON) b += L'M';
    if (b.empty()) b = L"-";
    swprintf(details, 128, L" x=%d y=%d buttons=%ls", int(short(LOWORD(l))), int(short(HIWORD(l))), b.c_str());
  }
  logLine(L"%ls %ls %llX %llX%ls", name, tag(h).c_str(), (unsigned long long)w, (unsigned long long)l, details);
}

LRESULT CALLBACK controlProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  logMessage(h, m, w, l);
  return CallWindowProcW(gOriginal[h], h, m, w, l);
}

LRESULT CALLBACK windowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  logMessage(h, m, w, l);
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      auto it = gQuads.find(h);
      if (it != gQuads.end()) {
        RECT c;
        GetClientRect(h, &c);
        const int mx = c.right / 2, my = c.bottom / 2;
        const RECT parts[4] = {
            {0, 0, mx, my}, {mx, 0, c.right, my}, {0, my, mx, c.bottom}, {mx, my, c.right, c.bottom}};
        for (int i = 0; i < 4; ++i) {
          HBRUSH b = CreateSolidBrush(it->second[i]);
          FillRect(dc, &parts[i], b);
          DeleteObject(b);
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_GETOBJECT:
      if (LRESULT r = answerGetObject(h, w, l)) return r;
      break;
    case WM_DESTROY:
      if (gTops.erase(h) && gTops.empty()) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

void pumpFor(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) ExitProcess(0);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (GetTickCount64() >= end) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

}  // namespace

void targetLog(const wchar_t* line) { logLine(L"%ls", line); }

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  gLog = _wfopen(argv[1], L"wb");
  if (!gLog) return 3;
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"TargetAppWindow";
  RegisterClassW(&wc);

  HWND top = nullptr, lastControl = nullptr;
  DWORD life = 60000;
  auto num = [&](int i) { return i < argc ? _wtoi(argv[i]) : 0; };
  for (int i = 2; i < argc;) {
    const std::wstring item = argv[i];
    const wchar_t* text = i + 1 < argc ? argv[i + 1] : L"";
    auto control = [&](const wchar_t* cls, DWORD style) {
      HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, num(i + 2), num(i + 3),
                               num(i + 4), num(i + 5), top, nullptr, inst, nullptr);
      gNames[c] = text;
      gOriginal[c] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(c, GWLP_WNDPROC, LONG_PTR(controlProc)));
      lastControl = c;
      return c;
    };
    if (item == L"top" || item == L"child") {
      const bool isTop = item == L"top";
      HWND w =
          CreateWindowExW(0, wc.lpszClassName, text, isTop ? WS_OVERLAPPEDWINDOW : WS_CHILD | WS_CAPTION, num(i + 2),
                          num(i + 3), num(i + 4), num(i + 5), isTop ? nullptr : top, nullptr, inst, nullptr);
      gNames[w] = text;
      ShowWindow(w, SW_SHOWNORMAL);
      if (isTop) {
        top = w;
        gTops.insert(w);
      }
      i += 6;
    } else if (item == L"hidden" || item == L"hiddenchild") {
      const bool isTop = item == L"hidden";
      HWND w = CreateWindowExW(0, wc.lpszClassName, text, isTop ? WS_OVERLAPPEDWINDOW : WS_CHILD, 0, 0, 200, 100,
                               isTop ? nullptr : top, nullptr, inst, nullptr);
      gNames[w] = text;
      i += 2;
    } else if (item == L"edit") {
      control(L"EDIT", WS_BORDER | ES_AUTOHSCROLL);
      i += 6;
    } else if (item == L"memo") {
      control(L"EDIT", WS_BORDER | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL);
      i += 6;
    } else if (item == L"button") {
      control(L"BUTTON", BS_PUSHBUTTON);
      i += 6;
    } else if (item == L"check") {
      control(L"BUTTON", BS_AUTOCHECKBOX);
      i += 6;
    } else if (item == L"list") {
      std::wstring items = text;
      HWND c = control(L"LISTBOX", WS_BORDER | LBS_NOTIFY);
      for (size_t p = 0; p <= items.size();) {
        size_t q = items.find(L'|', p);
        if (q == std::wstring::npos) q = items.size();
        SendMessageW(c, LB_ADDSTRING, 0, LPARAM(items.substr(p, q - p).c_str()));
        p = q + 1;
      }
      i += 6;
    } else if (item == L"quad" && top) {
      for (int k = 0; k < 4; ++k)
        gQuads[top][k] = COLORREF(wcstoul(i + 1 + k < argc ? argv[i + 1 + k] : L"0", nullptr, 10));
      InvalidateRect(top, nullptr, TRUE);
      i += 5;
    } else if (item == L"focus" && top) {
      SetForegroundWindow(top);
      if (lastControl) SetFocus(lastControl);
      i += 1;
    } else if (item == L"sleep") {
      pumpFor(DWORD(num(i + 1)));
      i += 2;
    } else if (item == L"close" && top) {
      DestroyWindow(top);
      top = nullptr;
      i += 1;
    } else if (item == L"life") {
      life = DWORD(num(i + 1));
      i += 2;
    } else if (int used = targetControlItem(argc, argv, i, top, inst)) {
      i += used;
    } else {
      logLine(L"unknown item %ls", item.c_str());
      return 4;
    }
  }
  for (HWND t : gTops) {
    POINT o{0, 0};
    ClientToScreen(t, &o);
    RECT c;
    GetClientRect(t, &c);
    logLine(L"origin %ls %d %d %d %d", tag(t).c_str(), int(o.x), int(o.y), int(c.right), int(c.bottom));
  }
  for (const auto& [h, original] : gOriginal)
    logLine(L"control %ls %llu", tag(h).c_str(), (unsigned long long)reinterpret_cast<uintptr_t>(h));
  logLine(L"ready");
  SetTimer(nullptr, 0, life, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == nullptr) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  std::fclose(gLog);
  return 0;
}
