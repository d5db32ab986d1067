// Keyboard input synthesis and the keyboard services around it: key events into the system's input
// queue, key and lock state, the keyboard layout, input blocking, and the window messages and thread
// attachment that key feeding into one window needs. The native build has no desktop: supported() is
// false there and nothing acts.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/text.h"
#include "platform/windows.h"

namespace cx::platform {

// One synthesised key event. A Unicode event carries its UTF-16 code unit in scan and no virtual key.
struct KeyEvent {
  uint16_t vk = 0;
  uint16_t scan = 0;
  bool up = false;
  bool extended = false;
  bool unicode = false;
  bool operator==(const KeyEvent&) const = default;
};

using KeyboardState = std::array<uint8_t, 256>;

// The thread and process that own a window.
struct WindowOwner {
  uint32_t threadId = 0;
  uint32_t processId = 0;
};

// A process opened for waiting on it; 0 means none.
using ProcessRef = uint64_t;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool supported() = 0;

  // Sends the events, in order, as one batch into the system's input queue, so that no other input
  // comes between them.
  virtual void send(std::span<const KeyEvent> events) = 0;
  // The key state of the thread's queue: negative while down, low bit set while toggled on.
  virtual int16_t keyState(int vk) = 0;
  // The key of a character on the current layout: low byte the virtual key, high byte the shift
  // state (1 Shift, 2 Ctrl, 4 Alt); -1 when no key types it.
  virtual int16_t vkKeyScan(char16_t c) = 0;
  // The scan code of a virtual key on the current layout; 0 when it has none.
  virtual uint16_t scanCode(int vk) = 0;
  // Whether the system turns Alt + keypad digits into the character of that code. Where it does not,
  // a character without a key is typed as a Unicode character instead.
  virtual bool altCodesTyped() = 0;
  // Blocks or unblocks the user's keyboard and mouse; false when the system offers no such call.
  virtual bool blockInput(bool block) = 0;

  // --- Key feeding into one window ---
  virtual bool isWindow(WindowHandle h) = 0;
  virtual WindowOwner windowOwner(WindowHandle h) = 0;
  virtual uint32_t currentThreadId() = 0;
  virtual uint32_t currentProcessId() = 0;
  // Opened with query rights, enough to wait until it is idle; 0 on failure.
  virtual ProcessRef openProcess(uint32_t processId) = 0;
  virtual void closeProcess(ProcessRef p) = 0;
  // Attaches (or detaches) the calling thread's input to the given thread's.
  virtual bool attachInput(uint32_t threadId, bool attach) = 0;
  // The last system error of the calling thread and the system's text for an error number.
  virtual uint32_t lastError() = 0;
  virtual ustr errorText(uint32_t code) = 0;
  virtual KeyboardState keyboardState() = 0;
  virtual void setKeyboardState(const KeyboardState& s) = 0;
  virtual bool postMessage(WindowHandle h, uint32_t msg, uint64_t wParam, int64_t lParam) = 0;
  // Sends a message and waits for it at most timeoutMs; false when it timed out or failed.
  virtual bool sendMessageTimeout(WindowHandle h, uint32_t msg, uint64_t wParam, int64_t lParam, int timeoutMs) = 0;
  // Returns once the window's thread has handled the given number of messages just posted to it and
  // what handling them posted in turn (at most about timeoutMs per step). p is the window's process
  // when it is another one, 0 for the own process.
  virtual void waitProcessed(WindowHandle h, ProcessRef p, int posted, int timeoutMs) = 0;
};

Keyboard& systemKeyboard();

}  // namespace cx::platform
