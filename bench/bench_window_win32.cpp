/*
 * Windows versions of the benchmark windows. Each window is made with SW_SHOWNOACTIVATE so it does
 * not take the focus from whatever is being measured. The two long-lived windows are served by a
 * loop that drains the queue and then waits at most 1 ms for new input, so `done` is seen within
 * about a millisecond. The controls timing builds, shows and destroys its window in one call and
 * returns the elapsed performance-counter time.
 */
#include <windows.h>

#include <vector>

#include "bench/bench_window.h"

namespace cx::bench {

void openWindowUntil(uview title, const std::atomic<bool>& done, const std::function<void()>& created) {
  // Converted to an owned string so c_str() gives a NUL-terminated title for the wide-character
  // call.
  const ustr t(title);
  // The predefined STATIC class needs no class registration of its own.
  HWND h = CreateWindowExW(0, L"STATIC", reinterpret_cast<const wchar_t*>(t.c_str()), WS_OVERLAPPEDWINDOW, 0, 0, 200,
                           100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(h, SW_SHOWNOACTIVATE);
  created();
  while (!done) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // With no handles and a 1 ms timeout, this returns on new input or after 1 ms, so the loop
    // checks `done` again without spinning.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
  DestroyWindow(h);
}

namespace {

// The picture in the device's pixel order (blue in the low byte), kept by the window it is shown in.
struct Picture {
  int width, height;
  std::vector<uint32_t> bgr;
};

LRESULT CALLBACK pictureProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg != WM_PAINT) return DefWindowProcW(h, msg, w, l);
  // The pointer is set by showPictureUntil before UpdateWindow sends the first paint, and it is
  // used here without a check.
  auto* pic = reinterpret_cast<Picture*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = pic->width;
  // A negative height makes row 0 the top row, matching the order of the pixels in the picture.
  bi.bmiHeader.biHeight = -pic->height;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, DWORD(pic->width), DWORD(pic->height), 0, 0, 0, UINT(pic->height), pic->bgr.data(), &bi,
                    DIB_RGB_COLORS);
  EndPaint(h, &ps);
  return 0;
}

}  // namespace

void showPictureUntil(const platform::ScreenImage& picture, const std::atomic<bool>& done,
                      const std::function<void()>& shown) {
  Picture pic{picture.width, picture.height, {}};
  pic.bgr.reserve(picture.pixels.size());
  // Swaps red and blue: red moves from bits 0-7 to bits 16-23 and blue from 16-23 to 0-7, while
  // green stays. For example, pure red 0x0000FF becomes 0xFF0000, which a BI_RGB bitmap reads as
  // red.
  for (uint32_t p : picture.pixels) pic.bgr.push_back((p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF));
  WNDCLASSW wc{};
  wc.lpfnWndProc = pictureProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"CorvexBenchPicture";
  RegisterClassW(&wc);
  HWND h = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"corvex bench picture", WS_POPUP, 0, 0, pic.width,
                           pic.height, nullptr, nullptr, wc.hInstance, nullptr);
  // `pic` lives on this function's stack until DestroyWindow below, so the window's pointer to it
  // stays valid while messages are served.
  SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&pic));
  ShowWindow(h, SW_SHOWNOACTIVATE);
  UpdateWindow(h);
  // Flushes batched drawing so the picture is on the screen before `shown` runs.
  GdiFlush();
  shown();
  while (!done) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
  DestroyWindow(h);
}

double bareControlsMilliseconds(int controls) {
  static const wchar_t* const kClasses[] = {L"EDIT", L"BUTTON", L"BUTTON", L"LISTBOX"};
  // Paired with kClasses by index: the two BUTTON entries differ only in style (push button versus
  // check box).
  static const DWORD kStyles[] = {WS_BORDER | ES_AUTOHSCROLL, BS_PUSHBUTTON, BS_AUTOCHECKBOX, WS_BORDER | LBS_NOTIFY};
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND top = CreateWindowExW(0, L"STATIC", L"Bench", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                             instance, nullptr);
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  for (int i = 0; i < controls; ++i) {
    const int k = i % 4;
    // Lays the controls out ten to a row, 75 px apart across and 25 px down. For example, i = 37
    // gives column 7 and row 3, so the control sits at (535, 85).
    HWND h = CreateWindowExW(0, kClasses[k], L"text", WS_CHILD | WS_VISIBLE | WS_TABSTOP | kStyles[k],
                             10 + (i % 10) * 75, 10 + (i / 10) * 25, 70, 22, top,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + i)), instance, nullptr);
    // Sets the dialog font on every control, as a real dialog does, so its cost is in the figure.
    SendMessageW(h, WM_SETFONT, font, FALSE);
    if (k == 3) {
      SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"a"));
      SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"b"));
    }
  }
  ShowWindow(top, SW_SHOWNOACTIVATE);
  UpdateWindow(top);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  DestroyWindow(top);
  QueryPerformanceCounter(&end);
  // Converts counter ticks to milliseconds. The span covers everything from creating the top
  // window to destroying it.
  return double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

}  // namespace cx::bench
