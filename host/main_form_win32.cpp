// The main form on Windows.
#include <windows.h>

#include <shellapi.h>

#include "core/paths.h"
#include "host/main_form.h"
#include "platform/win32/win32_dialogs.h"

namespace cx::host {

namespace {

// This is the tray icon's callback message; proc has no case for it, so it reaches DefWindowProcW.
constexpr UINT kTrayMessage = WM_APP + 1;
constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT_PTR kTrayRetryTimer = 2;
// The idle counters stop rising at this cap, so they stay within the range of a signed 32-bit
// value.
constexpr uint32_t kIdleCap = 2147483640u;

// This cast relies on wchar_t being 16 bits wide on Windows, matching char16_t.
const wchar_t* W(const ustr& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// Returns null when the file is absent or cannot be loaded, so the caller keeps the icon it
// already has.
HICON loadIconFile(const ustr& folder, const char16_t* name) {
  ustr path = joinPath(folder, name);
  if (GetFileAttributesW(W(path)) == INVALID_FILE_ATTRIBUTES) return nullptr;
  return static_cast<HICON>(LoadImageW(nullptr, W(path), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
}

class WinMainForm;
// The message hook receives no window or user data, so it reaches the form through this pointer.
WinMainForm* gForm = nullptr;  // the one form of the process, for the message hook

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
    // Messages sent during CreateWindowExW arrive before this pointer is stored; proc passes them
    // to DefWindowProcW.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    mainIcon_ = wc.hIcon;
    runIcon_ = LoadIconW(inst, L"RUNICON");
    gForm = this;
    // Every message the thread takes from its queue, also inside modal loops, shows activity.
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, &WinMainForm::messageHook, nullptr, GetCurrentThreadId());
    // This one-second timer drives onTimer, which counts idle ticks, animates the tray icon and
    // calls onIdleTick.
    SetTimer(hwnd_, kIdleTimer, 1000, nullptr);
    platform::win32::setDialogOwner(hwnd_);
    // The window is shown without taking the focus from the user's current window.
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  }

  void setup(const MainFormSetup& s) override {
    setup_ = s;
    // Icon files found beside the executable replace the icons loaded from resources.
    if (HICON i = loadIconFile(s.exeFolder, u"mainicon.ico ")) mainIcon_ = i;
    if (HICON i = loadIconFile(s.exeFolder, u"runicon.ico ")) runIcon_ = i;
    // When there is no run icon, the animation alternates between two copies of the main icon.
    if (!runIcon_) runIcon_ = mainIcon_;
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(mainIcon_));
    if (s.hotKeys) {
      // A key another program already owns stays unregistered.
      stopAtom_ = GlobalAddAtomW(L"PauseKey");
      // The atoms serve as hot key ids; WM_HOTKEY delivers the id in wParam, and proc compares it
      // with them.
      RegisterHotKey(hwnd_, stopAtom_, MOD_SHIFT, VK_ESCAPE);
      pauseAtom_ = GlobalAddAtomW(L"ActPauseKey");
      RegisterHotKey(hwnd_, pauseAtom_, 0, VK_PAUSE);
    }
    // When adding the tray icon fails, the icon is tried once more after ten seconds.
    if (s.trayIcon && !addTrayIcon()) SetTimer(hwnd_, kTrayRetryTimer, 10000, nullptr);
  }

  void hide() override {
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
  }
  void hideOnActivate() override { hideOnActivate_ = true; }
  void setTitle(uview title) override {
    const ustr t(title);
    if (hwnd_) SetWindowTextW(hwnd_, W(t));
    // The new title is stored so that a later retry of addTrayIcon uses it; lstrcpynW cuts it to
    // the tip buffer.
    setup_.trayHint = t;
    if (!trayShown_) return;
    NOTIFYICONDATAW nid = trayData();
    nid.uFlags = NIF_TIP;
    lstrcpynW(nid.szTip, W(t), ARRAYSIZE(nid.szTip));
    Shell_NotifyIconW(NIM_MODIFY, &nid);
  }
  void startTrayAnimation() override { animating_ = true; }
  void holdTrayAnimation(bool hold) override { held_ = hold; }
  // Counter 0 is reset only by input messages, and any other counter also resets on WM_PAINT.
  uint32_t idleTicks(int counter) override { return counter == 0 ? idleA_ : idleB_; }
  void shutdown() override {
    if (trayShown_) {
      NOTIFYICONDATAW nid = trayData();
      Shell_NotifyIconW(NIM_DELETE, &nid);
      trayShown_ = false;
    }
  }

 private:
  // Every tray call names the icon by this window and id 1, so NIM_MODIFY and NIM_DELETE find the
  // icon that NIM_ADD created.
  NOTIFYICONDATAW trayData() {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = hwnd_;
    nid.uID = 1;
    return nid;
  }

  bool addTrayIcon() {
    NOTIFYICONDATAW nid = trayData();
    nid.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    nid.uCallbackMessage = kTrayMessage;
    nid.hIcon = mainIcon_;
    lstrcpynW(nid.szTip, W(setup_.trayHint), ARRAYSIZE(nid.szTip));
    trayShown_ = Shell_NotifyIconW(NIM_ADD, &nid) != 0;
    return trayShown_;
  }

  void onTimer(UINT_PTR id) {
    if (id == kTrayRetryTimer) {
      // The retry timer is killed first, so it fires only once.
      KillTimer(hwnd_, kTrayRetryTimer);
      addTrayIcon();  // a second failure is ignored
      return;
    }
    // Every tick of the one-second timer raises both counters until they reach the cap.
    if (idleA_ < kIdleCap) ++idleA_;
    if (idleB_ < kIdleCap) ++idleB_;
    if (setup_.onIdleTick) setup_.onIdleTick();
    // The image flips on each tick, so with a run icon the tray alternates once a second while the
    // animation runs and is not held.
    if (trayShown_ && animating_ && !held_) {
      showingRun_ = !showingRun_;
      NOTIFYICONDATAW nid = trayData();
      nid.uFlags = NIF_ICON;
      nid.hIcon = showingRun_ ? runIcon_ : mainIcon_;
      Shell_NotifyIconW(NIM_MODIFY, &nid);
    }
  }

  static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<WinMainForm*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!self) return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
      case WM_HOTKEY:
        // An atom of zero means the key was never registered, so a WM_HOTKEY with id 0 triggers
        // nothing.
        if (self->stopAtom_ && wp == self->stopAtom_) {
          if (self->setup_.onStop) self->setup_.onStop();
        } else if (self->pauseAtom_ && wp == self->pauseAtom_) {
          if (self->setup_.onPause) self->setup_.onPause();
        }
        return 0;
      case WM_CLOSE:
        // Closing the main window from outside stops the script; the window stays.
        if (self->setup_.onStop) self->setup_.onStop();
        return 0;
      case WM_TIMER:
        self->onTimer(wp);
        return 0;
      case WM_ACTIVATEAPP:
        // A nonzero wParam means the application is being activated; the break still lets default
        // processing run.
        if (wp && self->hideOnActivate_) ShowWindow(h, SW_HIDE);
        break;
    }
    return DefWindowProcW(h, msg, wp, lp);
  }

  static LRESULT CALLBACK messageHook(int code, WPARAM wp, LPARAM lp) {
    // Only messages removed from the queue are counted, so a message that is peeked and then
    // retrieved resets the counters once.
    if (code >= 0 && wp == PM_REMOVE && gForm) {
      const MSG* m = reinterpret_cast<const MSG*>(lp);
      switch (m->message) {
        case WM_SHOWWINDOW: case WM_KEYDOWN: case WM_UNICHAR: case WM_MENUSELECT: case WM_MOUSEMOVE:
        case WM_MOUSEHWHEEL:
          gForm->idleA_ = 0;
          gForm->idleB_ = 0;
          break;
        case WM_PAINT:
          gForm->idleB_ = 0;
          break;
      }
    }
    // The message is always passed on, so the hook never changes message delivery.
    return CallNextHookEx(nullptr, code, wp, lp);
  }

  HWND hwnd_ = nullptr;
  HHOOK hook_ = nullptr;
  MainFormSetup setup_;
  ATOM stopAtom_ = 0, pauseAtom_ = 0;
  HICON mainIcon_ = nullptr, runIcon_ = nullptr;
  bool hideOnActivate_ = false, animating_ = false, trayShown_ = false, showingRun_ = false, held_ = false;
  uint32_t idleA_ = 0, idleB_ = 0;
};

}  // namespace

MainForm& createMainForm() {
  // Coordinates scripts read and write are physical pixels: the manifest declares per-monitor awareness
  // where the system knows it, and this call covers systems that only know the older, system-wide kind
  // (it does nothing once the manifest has set the awareness). It must come before the first window.
  SetProcessDPIAware();
  // Built on the first call, after the DPI call, and never destroyed before the process ends.
  static WinMainForm form;
  return form;
}

}  // namespace cx::host
