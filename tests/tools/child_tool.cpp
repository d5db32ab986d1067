// A small program the process tests start and end. Steps run in order:
//   exit N            ends with exit code N
//   sleep MS          waits MS milliseconds
//   write FILE TEXT   writes TEXT to FILE
//   args FILE         writes every argument after "args FILE" to FILE, one per line (UTF-8)
//   window TITLE MS   (Windows) shows a top-level window titled TITLE for MS milliseconds
// Unknown steps end the program with code 99.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

// The arguments exactly as the system splits the command line, in UTF-8.
static std::vector<std::string> arguments() {
  std::vector<std::string> out;
  int n = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &n);
  for (int i = 0; i < n; ++i) {
    int len = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string s(len > 0 ? size_t(len - 1) : 0, '\0');
    if (len > 1) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, s.data(), len, nullptr, nullptr);
    out.push_back(s);
  }
  LocalFree(argv);
  return out;
}

static std::wstring wide(const std::string& s) {
  int len = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(size_t(len > 0 ? len : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), len);
  w.resize(len > 0 ? size_t(len - 1) : 0);
  return w;
}

// A plain top-level window that keeps its message queue served until the time is up.
static void showWindow(const std::string& title, long ms) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ChildToolWindow";
  RegisterClassW(&wc);
  HWND h = CreateWindowExW(0, wc.lpszClassName, wide(title).c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                           300, 200, nullptr, nullptr, wc.hInstance, nullptr);
  const ULONGLONG end = GetTickCount64() + ULONGLONG(ms);
  while (GetTickCount64() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
  if (h) DestroyWindow(h);
}

static FILE* openOut(const std::string& path) {
  int len = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring w(size_t(len > 0 ? len : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, w.data(), len);
  return _wfopen(w.c_str(), L"wb");
}
#else
static std::vector<std::string> gArgs;
static std::vector<std::string> arguments() {
  return gArgs;
}
static FILE* openOut(const std::string& path) {
  return std::fopen(path.c_str(), "wb");
}
#endif

static int run(const std::vector<std::string>& a) {
  for (size_t i = 1; i < a.size();) {
    const std::string& step = a[i];
    if (step == "exit" && i + 1 < a.size()) return std::atoi(a[i + 1].c_str());
    if (step == "sleep" && i + 1 < a.size()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(a[i + 1].c_str())));
      i += 2;
    } else if (step == "write" && i + 2 < a.size()) {
      FILE* f = openOut(a[i + 1]);
      if (!f) return 98;
      std::fputs(a[i + 2].c_str(), f);
      std::fclose(f);
      i += 3;
    } else if (step == "args" && i + 1 < a.size()) {
      FILE* f = openOut(a[i + 1]);
      if (!f) return 98;
      for (size_t k = i + 2; k < a.size(); ++k) std::fprintf(f, "%s\n", a[k].c_str());
      std::fclose(f);
      return 0;
#ifdef _WIN32
    } else if (step == "window" && i + 2 < a.size()) {
      showWindow(a[i + 1], std::atol(a[i + 2].c_str()));
      i += 3;
#endif
    } else {
      return 99;
    }
  }
  return 0;
}

int main(int argc, char** argv) {
#ifndef _WIN32
  gArgs.assign(argv, argv + argc);
#endif
  return run(arguments());
}
