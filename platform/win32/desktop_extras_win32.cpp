// Notification-area icons of the script, the pop-up menu, sounds, the program's icon and printing,
// on a hidden message window of their own.
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <winspool.h>

#include <map>

#include "platform/desktop_extras.h"

namespace cx::platform {

namespace {

// The callback message the shell sends to the hidden window for tray icon events. proc passes only
// this message on to trayMessage, with the icon's id in wParam and the mouse message in lParam.
constexpr UINT kTrayMessage = WM_APP + 0x40;

// Widens each UTF-16 unit to a wchar_t one at a time. Both are 16 bits on this platform, so
// surrogate pairs pass through unchanged.
std::wstring wide(uview t) { return std::wstring(t.begin(), t.end()); }

class Win32DesktopExtras : public DesktopExtras {
 public:
  bool supported() override { return true; }

  // Ids come from a counter that only goes up, so the first icon gets 1 and 0 can mean failure. An
  // id is not reused after removeTrayIcon. The icon handle is kept in icons_ only once the shell
  // has accepted the icon.
  int addTrayIcon(uview iconFile, uview hint) override {
    HWND w = window();
    if (!w) return 0;
    NOTIFYICONDATAW n = data(++lastId_);
    n.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    n.uCallbackMessage = kTrayMessage;
    n.hIcon = loadIcon(iconFile);
    copyHint(n, hint);
    if (!Shell_NotifyIconW(NIM_ADD, &n)) return 0;
    icons_[lastId_] = n.hIcon;
    return lastId_;
  }
  bool setTrayHint(int id, uview hint) override {
    NOTIFYICONDATAW n = data(id);
    n.uFlags = NIF_TIP;
    copyHint(n, hint);
    return Shell_NotifyIconW(NIM_MODIFY, &n);
  }
  // The old handle is destroyed only after the modify request has handed the shell the new
  // picture. icons_ takes the new handle whether or not the shell accepted it.
  bool setTrayPicture(int id, uview iconFile) override {
    NOTIFYICONDATAW n = data(id);
    n.uFlags = NIF_ICON;
    n.hIcon = loadIcon(iconFile);
    const bool ok = Shell_NotifyIconW(NIM_MODIFY, &n);
    release(id);
    icons_[id] = n.hIcon;
    return ok;
  }
  // Only the NIS_HIDDEN bit is changed, through the state mask. The icon keeps its id and handle,
  // so showing it again needs no new picture.
  bool showTrayIcon(int id, bool visible) override {
    NOTIFYICONDATAW n = data(id);
    n.uFlags = NIF_STATE;
    n.dwState = visible ? 0 : NIS_HIDDEN;
    n.dwStateMask = NIS_HIDDEN;
    return Shell_NotifyIconW(NIM_MODIFY, &n);
  }
  // Removes the icon from the notification area, then frees its handle and forgets the id. An id
  // that is not in use only makes the shell call fail.
  void removeTrayIcon(int id) override {
    NOTIFYICONDATAW n = data(id);
    Shell_NotifyIconW(NIM_DELETE, &n);
    release(id);
    icons_.erase(id);
  }

  // Command ids are the item positions plus one, because TrackPopupMenu with TPM_RETURNCMD returns
  // 0 when nothing is chosen. For items {"Open", "Quit"}, choosing Quit returns 2 from the menu
  // and 1 from here; a dismissed menu gives -1.
  int popupMenu(int x, int y, const std::vector<ustr>& items) override {
    HWND w = window();
    HMENU menu = CreatePopupMenu();
    if (!w || !menu) return -1;
    for (size_t i = 0; i < items.size(); ++i)
      AppendMenuW(menu, MF_STRING, UINT_PTR(i + 1), wide(items[i]).c_str());
    SetForegroundWindow(w);  // so that the menu closes when the user clicks elsewhere or presses Escape
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTBUTTON, x, y, 0, w, nullptr);
    // Posted once tracking ends, as the companion of the SetForegroundWindow call above.
    PostMessageW(w, WM_NULL, 0, 0);
    DestroyMenu(menu);
    return chosen > 0 ? chosen - 1 : -1;
  }

  bool playSound(uview file, const std::function<bool()>& keepGoing) override {
    // Played asynchronously and waited for, so that the stop key ends the wait.
    if (!PlaySoundW(wide(file).c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT)) return false;
    // The wait lasts as long as the WAV header says. Meanwhile this thread's messages are pumped
    // and keepGoing is asked roughly every 5 ms; a false answer ends the wait early.
    const DWORD length = soundLengthMs(file);
    const DWORD start = GetTickCount();
    // Unsigned subtraction keeps the elapsed time right even when the tick count wraps around.
    while (GetTickCount() - start < length) {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
      if (!keepGoing()) break;
      Sleep(5);
    }
    // Stops whatever sound this process is still playing, whether it ran its length or the wait
    // was cut short. The true result means only that playback started.
    PlaySoundW(nullptr, nullptr, 0);
    return true;
  }

  // ExtractIconW gives 1 for a file that holds no icons and null when the index has none; both
  // count as failure. The icon goes only to a main window of this process, found by its class;
  // otherwise it is destroyed.
  bool setProgramIcon(uview file, int index) override {
    HICON icon = ExtractIconW(GetModuleHandleW(nullptr), wide(file).c_str(), UINT(index));
    if (!icon || icon == HICON(1)) return false;
    HWND main = FindWindowW(L"TfrmCorvex", nullptr);
    DWORD pid = 0;
    if (main) GetWindowThreadProcessId(main, &pid);
    if (!main || pid != GetCurrentProcessId()) {
      DestroyIcon(icon);
      return false;
    }
    // One handle serves as both the big and the small icon. The replaced icon is destroyed only
    // when it is the one this object set earlier.
    HICON oldBig = HICON(SendMessageW(main, WM_SETICON, ICON_BIG, LPARAM(icon)));
    SendMessageW(main, WM_SETICON, ICON_SMALL, LPARAM(icon));
    if (programIcon_ && programIcon_ == oldBig) DestroyIcon(programIcon_);
    programIcon_ = icon;
    return true;
  }

  // Returns empty text on success, otherwise a short description of the problem. The window is
  // painted into a memory bitmap the size of its window rectangle, then stretched onto a single
  // page of the default printer.
  ustr printWindow(uint64_t handle, int scale) override {
    DWORD size = 0;
    // This first call only asks for the buffer size in characters, including the terminating zero.
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) return u"there is no default printer";
    std::wstring printer(size, L'\0');
    if (!GetDefaultPrinterW(printer.data(), &size)) return u"there is no default printer";
    HWND w = HWND(uintptr_t(handle));
    RECT r{};
    if (!GetWindowRect(w, &r)) return u"the dialog has no window";
    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(mem, bmp);
    PrintWindow(w, mem, 0);
    HDC pdc = CreateDCW(L"WINSPOOL", printer.c_str(), nullptr, nullptr);
    ustr problem;
    if (!pdc) {
      problem = u"the printer cannot be opened";
    } else {
      DOCINFOW doc{sizeof doc, L"Dialog", nullptr, nullptr, 0};
      if (StartDocW(pdc, &doc) > 0 && StartPage(pdc) > 0) {
        int pw = GetDeviceCaps(pdc, HORZRES), ph = GetDeviceCaps(pdc, VERTRES);
        int dw = width, dh = height;
        // Scale 0 prints one screen pixel as one printer pixel. With scale 1, a 400-pixel-wide
        // window on a 96 dpi screen and a 600 dpi printer becomes 400*600/96 = 2500 printer pixels
        // wide.
        if (scale == 1) {  // proportional: the screen's size on paper
          dw = MulDiv(width, GetDeviceCaps(pdc, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSX));
          dh = MulDiv(height, GetDeviceCaps(pdc, LOGPIXELSY), GetDeviceCaps(screen, LOGPIXELSY));
        } else if (scale == 2 && width > 0 && height > 0) {
          dw = pw;
          dh = MulDiv(height, pw, width);
          if (dh > ph) {
            dh = ph;
            dw = MulDiv(width, ph, height);
          }
        }
        StretchBlt(pdc, 0, 0, dw, dh, mem, 0, 0, width, height, SRCCOPY);
        EndPage(pdc);
        EndDoc(pdc);
      } else {
        problem = u"the printer refused the document";
      }
      DeleteDC(pdc);
    }
    // The original bitmap is selected back before the bitmap is deleted, and the DCs are released
    // after it.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return problem;
  }

 private:
  // The message-only window is created on first use and then kept. Its user data points back at
  // this object so that proc can reach it. data() calls this method, so the window exists before
  // any icon refers to it.
  HWND window() {
    if (hwnd_) return hwnd_;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32DesktopExtras::proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CorvexScriptTray";
    RegisterClassExW(&wc);
    hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, LONG_PTR(this));
    return hwnd_;
  }

  static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kTrayMessage) {
      auto* self = reinterpret_cast<Win32DesktopExtras*>(GetWindowLongPtrW(w, GWLP_USERDATA));
      // Tray events are dropped while no onTrayEvent handler is set.
      if (self && self->onTrayEvent) self->trayMessage(int(wp), UINT(lp));
      return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
  }

  // Each event carries the cursor's screen position and a shift mask: 1 for Shift, 2 for Alt, 4
  // for Ctrl, so Shift with Ctrl gives "5". The button value is "0" for left and "1" for right.
  void trayMessage(int id, UINT mouse) {
    POINT p{};
    GetCursorPos(&p);
    const ustr x = toDecimal(p.x), y = toDecimal(p.y);
    ustr shift;
    {
      int s = 0;
      if (GetKeyState(VK_SHIFT) < 0) s |= 1;
      if (GetKeyState(VK_MENU) < 0) s |= 2;
      if (GetKeyState(VK_CONTROL) < 0) s |= 4;
      shift = toDecimal(s);
    }
    auto fire = [&](uview event, std::vector<ustr> values) {
      auto handler = onTrayEvent;  // the handler may replace it
      handler(id, event, values);
    };
    switch (mouse) {
      case WM_LBUTTONDOWN: fire(u"OnMouseDown", {u"0", shift, x, y}); break;
      case WM_RBUTTONDOWN: fire(u"OnMouseDown", {u"1", shift, x, y}); break;
      // A left-button release also fires a click, after the mouse-up event.
      case WM_LBUTTONUP:
        fire(u"OnMouseUp", {u"0", shift, x, y});
        fire(u"OnClick", {});
        break;
      case WM_RBUTTONUP: fire(u"OnMouseUp", {u"1", shift, x, y}); break;
      case WM_LBUTTONDBLCLK: fire(u"OnDblClick", {}); break;
      case WM_MOUSEMOVE: fire(u"OnMouseMove", {shift, x, y}); break;
      default: break;
    }
  }

  // Each notify request starts zeroed, with only the size, the hidden window and the id filled in.
  // Callers set uFlags for the fields they add.
  NOTIFYICONDATAW data(int id) {
    NOTIFYICONDATAW n{};
    n.cbSize = sizeof n;
    n.hWnd = window();
    n.uID = UINT(id);
    return n;
  }
  // The hint is cut to one less than the array's length, so the tip always ends with a zero.
  static void copyHint(NOTIFYICONDATAW& n, uview hint) {
    const size_t len = std::min(hint.size(), size_t(ARRAYSIZE(n.szTip) - 1));
    for (size_t i = 0; i < len; ++i) n.szTip[i] = wchar_t(hint[i]);
    n.szTip[len] = 0;
  }
  // An empty name, or a file that does not load, gives a copy of the program's first icon resource
  // or, failing that, of the system application icon. The handle is owned here and freed by
  // release.
  HICON loadIcon(uview file) {
    if (!file.empty()) {
      HICON h = HICON(LoadImageW(nullptr, wide(file).c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
      if (h) return h;
    }
    return CopyIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)) ?: LoadIconW(nullptr, IDI_APPLICATION));
  }
  // Destroys the stored handle but keeps the map entry; callers overwrite it or erase it
  // afterwards.
  void release(int id) {
    auto it = icons_.find(id);
    if (it != icons_.end() && it->second) DestroyIcon(it->second);
  }
  // The length of a WAV file from its header; a few seconds when it cannot be read.
  static DWORD soundLengthMs(uview file) {
    HMMIO h = mmioOpenW(const_cast<wchar_t*>(wide(file).c_str()), nullptr, MMIO_READ);
    if (!h) return 5000;
    DWORD ms = 5000;
    MMCKINFO riff{}, chunk{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) == 0) {
      chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
      WAVEFORMATEX fmt{};
      if (mmioDescend(h, &chunk, &riff, MMIO_FINDCHUNK) == 0 &&
          mmioRead(h, reinterpret_cast<HPSTR>(&fmt), LONG(std::min<DWORD>(chunk.cksize, sizeof fmt))) > 0) {
        mmioAscend(h, &chunk, 0);
        chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
        // The length is the data chunk size divided by the average byte rate, plus 50 ms. For
        // example, 176400 bytes at 44100 bytes per second gives 4000 + 50 = 4050 ms.
        if (mmioDescend(h, &chunk, &riff, MMIO_FINDCHUNK) == 0 && fmt.nAvgBytesPerSec)
          ms = DWORD(uint64_t(chunk.cksize) * 1000 / fmt.nAvgBytesPerSec) + 50;
      }
    }
    mmioClose(h, 0);
    return ms;
  }

  HWND hwnd_ = nullptr;
  int lastId_ = 0;
  std::map<int, HICON> icons_;
  HICON programIcon_ = nullptr;
};

}  // namespace

// One instance per process, created on first use. Its hidden window and icons stay until the
// process ends.
DesktopExtras& systemDesktopExtras() {
  static Win32DesktopExtras extras;
  return extras;
}

}  // namespace cx::platform
