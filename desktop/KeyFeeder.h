// TKeyFeeder: delivers keys and characters to one window, given by handle, without activating it.
// Keys are posted to the window's queue while the program's input is attached to the window's thread
// and the keyboard state holds the wanted modifiers; characters are sent as character messages.
// Nothing is written into the other process: every message carries its data in its parameters.
#pragma once
#include <cstdint>

#include "core/text.h"
#include "platform/keyboard.h"

namespace cx::desktop {

// The modifier set of PostKey.
enum FeedModifier : unsigned {
  kFeedShift = 1,
  kFeedAlt = 2,
  kFeedCtrl = 4,
  kFeedLeftButton = 8,
  kFeedRightButton = 16,
  kFeedMiddleButton = 32
};

// Window messages of key feeding.
inline constexpr uint32_t kWmKeyDown = 0x100, kWmKeyUp = 0x101, kWmChar = 0x102, kWmSysKeyDown = 0x104,
                          kWmSysKeyUp = 0x105;

class TKeyFeeder {
 public:
  explicit TKeyFeeder(platform::Keyboard& kb) : kb_(kb) {}
  TKeyFeeder(const TKeyFeeder&) = delete;
  TKeyFeeder& operator=(const TKeyFeeder&) = delete;
  ~TKeyFeeder();

  // Each returns false on failure, with the reason in lastError().
  bool BeginFeed(platform::WindowHandle window);
  bool EndFeed();
  // Mode 0: key down only; 1: key up only; 2: both.
  bool PostKey(uint16_t key, int mode, bool extended, unsigned modifiers);
  // charMessages: each UTF-16 unit as a character message (stops quietly at the first one the window
  // does not take within 500 ms); otherwise each character is typed with PostKey. skipLineFeeds
  // leaves out the line feeds.
  bool SendText(uview text, bool charMessages, bool skipLineFeeds);

  const ustr& lastError() const { return lastError_; }

 private:
  bool fail(uview message);
  bool failSystem(uview what);
  bool requireFeed();
  bool typeCharacter(char16_t c);

  platform::Keyboard& kb_;
  platform::WindowHandle window_ = 0;
  platform::WindowOwner owner_;
  bool otherProcess_ = false;
  bool attached_ = false;
  platform::ProcessRef process_ = 0;
  ustr lastError_;
};

}  // namespace cx::desktop
