// The native build has no desktop: no keyboard to type on and no windows to feed.
#include "platform/keyboard.h"

namespace cx::platform {

namespace {
// Every member gives an empty or failing answer: supported() is false, vkKeyScan gives -1 for no
// key, ids and handles are 0, and sending, waiting and changing state do nothing.
class NoKeyboard : public Keyboard {
 public:
  bool supported() override { return false; }
  void send(std::span<const KeyEvent>) override {}
  int16_t keyState(int) override { return 0; }
  int16_t vkKeyScan(char16_t) override { return -1; }
  uint16_t scanCode(int) override { return 0; }
  bool altCodesTyped() override { return false; }
  bool blockInput(bool) override { return false; }
  bool isWindow(WindowHandle) override { return false; }
  WindowOwner windowOwner(WindowHandle) override { return {}; }
  uint32_t currentThreadId() override { return 0; }
  uint32_t currentProcessId() override { return 0; }
  ProcessRef openProcess(uint32_t) override { return 0; }
  void closeProcess(ProcessRef) override {}
  bool attachInput(uint32_t, bool) override { return false; }
  // Nothing here calls the system, so there is never an error number to report.
  uint32_t lastError() override { return 0; }
  ustr errorText(uint32_t) override { return {}; }
  KeyboardState keyboardState() override { return {}; }
  void setKeyboardState(const KeyboardState&) override {}
  bool postMessage(WindowHandle, uint32_t, uint64_t, int64_t) override { return false; }
  bool sendMessageTimeout(WindowHandle, uint32_t, uint64_t, int64_t, int) override { return false; }
  void waitProcessed(WindowHandle, ProcessRef, int, int) override {}
};
}  // namespace

// One instance, built on the first call, serves every caller.
Keyboard& systemKeyboard() {
  static NoKeyboard k;
  return k;
}

}  // namespace cx::platform
