// The desktop wake of a full run: a running screen saver is minimised, the mouse is nudged so that a
// blanked screen comes back, and the screen saver is kept off until the run ends.
#pragma once
#include "platform/windows.h"

namespace cx::desktop {

class DesktopWake {
 public:
  explicit DesktopWake(platform::WindowSystem& ws);
  // Switches the screen saver back on when the wake switched it off, on every way out of the run.
  ~DesktopWake();
  DesktopWake(const DesktopWake&) = delete;
  DesktopWake& operator=(const DesktopWake&) = delete;

 private:
  platform::WindowSystem& ws_;
  bool restoreScreenSaver_ = false;
};

}  // namespace cx::desktop
