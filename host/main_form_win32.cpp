// The main form on Windows: a tiny borderless window that owns the program's desktop presence.
#include <windows.h>

#include "host/main_form.h"

namespace cx::host {

namespace {

class WinMainForm : public MainForm {
 public:
  WinMainForm() {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &WinMainForm::proc;
    wc.hInstance = inst;
    wc.lpszClassName = L"TfrmCorvex";
    wc.hIcon = LoadIconW(inst, L"MAINICON");
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);
    hwnd_ = CreateWindowExW(0, L"TfrmCorvex", L"Shift+Esc To Stop", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                            nullptr, nullptr, inst, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  }

  void hide() override {
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
  }
  void hideOnActivate() override { hideOnActivate_ = true; }

 private:
  static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<WinMainForm*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (self && msg == WM_ACTIVATEAPP && wp && self->hideOnActivate_) ShowWindow(h, SW_HIDE);
    return DefWindowProcW(h, msg, wp, lp);
  }
  HWND hwnd_ = nullptr;
  bool hideOnActivate_ = false;
};

}  // namespace

MainForm& createMainForm() {
  static WinMainForm form;
  return form;
}

}  // namespace cx::host
