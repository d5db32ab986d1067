// Keyboard input through user32: SendInput batches, the thread's key state, the layout, and the
// window messages and input attachment of key feeding.
#include <windows.h>

#include <vector>

#include "platform/keyboard.h"
#include "platform/win32/win32_util.h"

namespace cx::platform {

namespace {

HWND H(WindowHandle h) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(h)); }
HANDLE P(ProcessRef p) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(p)); }

class WinKeyboard : public Keyboard {
 public:
  bool supported() override { return true; }

  void send(std::span<const KeyEvent> events) override {
    if (events.empty()) return;
    std::vector<INPUT> in(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
      const KeyEvent& e = events[i];
      INPUT& r = in[i];
      r.type = INPUT_KEYBOARD;
      r.ki.wVk = e.vk;
      r.ki.wScan = e.scan;
      r.ki.dwFlags = (e.up ? KEYEVENTF_KEYUP : 0) | (e.extended ? KEYEVENTF_EXTENDEDKEY : 0) |
                     (e.unicode ? KEYEVENTF_UNICODE : 0);
    }
    // The record size is the build's own (it differs between 32- and 64-bit programs).
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
  }

  int16_t keyState(int vk) override { return GetKeyState(vk); }
  int16_t vkKeyScan(char16_t c) override { return VkKeyScanW(static_cast<wchar_t>(c)); }
  uint16_t scanCode(int vk) override { return static_cast<uint16_t>(MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC)); }

  // Wine's keyboard input has no Alt-code translation; it marks itself by an export of ntdll.
  bool altCodesTyped() override {
    static const bool typed = [] {
      HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
      return !(ntdll && GetProcAddress(ntdll, "wine_get_version"));
    }();
    return typed;
  }
  bool blockInput(bool block) override {
    using Fn = BOOL(WINAPI*)(BOOL);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto fn = user32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, "BlockInput"))) : nullptr;
    if (!fn) return false;
    fn(block ? TRUE : FALSE);
    return true;
  }

  bool isWindow(WindowHandle h) override { return h != 0 && IsWindow(H(h)); }
  WindowOwner windowOwner(WindowHandle h) override {
    DWORD pid = 0;
    const DWORD tid = GetWindowThreadProcessId(H(h), &pid);
    return {tid, pid};
  }
  uint32_t currentThreadId() override { return GetCurrentThreadId(); }
  uint32_t currentProcessId() override { return GetCurrentProcessId(); }
  ProcessRef openProcess(uint32_t pid) override {
    return static_cast<ProcessRef>(reinterpret_cast<uintptr_t>(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid)));
  }
  void closeProcess(ProcessRef p) override {
    if (p) CloseHandle(P(p));
  }
  bool attachInput(uint32_t tid, bool attach) override {
    return AttachThreadInput(GetCurrentThreadId(), tid, attach ? TRUE : FALSE) != 0;
  }
  uint32_t lastError() override { return GetLastError(); }
  ustr errorText(uint32_t code) override { return win32::systemMessage(code); }
  KeyboardState keyboardState() override {
    KeyboardState s{};
    GetKeyboardState(s.data());
    return s;
  }
  void setKeyboardState(const KeyboardState& s) override {
    KeyboardState copy = s;
    SetKeyboardState(copy.data());
  }
  bool postMessage(WindowHandle h, uint32_t msg, uint64_t w, int64_t l) override {
    return PostMessageW(H(h), msg, static_cast<WPARAM>(w), static_cast<LPARAM>(l)) != 0;
  }
  bool sendMessageTimeout(WindowHandle h, uint32_t msg, uint64_t w, int64_t l, int timeoutMs) override {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(H(h), msg, static_cast<WPARAM>(w), static_cast<LPARAM>(l), SMTO_NORMAL,
                               static_cast<UINT>(timeoutMs), &result) != 0;
  }

  void waitProcessed(WindowHandle h, ProcessRef p, int posted, int timeoutMs) override {
    const DWORD owner = GetWindowThreadProcessId(H(h), nullptr);
    if (owner == GetCurrentThreadId()) {
      // Our own window: handling the queue until it is empty handles the keys and the characters
      // their translation posts.
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      return;
    }
    if (p) WaitForInputIdle(P(p), static_cast<DWORD>(timeoutMs));
    // A thread handles sent messages only inside its message retrieval, and retrieves one posted
    // message per call; so each answered round trip, begun after the last one was answered, proves
    // that one more posted message has been handled. The short pause lets the thread leave the call
    // that answered before the next round trip arrives. One more message is counted for the
    // character that translating a key posts, one more for the message in hand.
    for (int i = 0; i < posted + 2; ++i) {
      Sleep(1);
      DWORD_PTR result = 0;
      if (!SendMessageTimeoutW(H(h), WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, static_cast<UINT>(timeoutMs), &result))
        return;
    }
  }
};

}  // namespace

Keyboard& systemKeyboard() {
  static WinKeyboard k;
  return k;
}

}  // namespace cx::platform
