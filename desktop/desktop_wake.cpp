/*
 * Wakes the desktop while alive: minimises a screen saver window, nudges the cursor, and keeps the
 * screen saver off until destruction.
 */
#include "desktop/desktop_wake.h"

namespace cx::desktop {

DesktopWake::DesktopWake(platform::WindowSystem& ws) : ws_(ws) {
  if (!ws.supported()) return;
  for (platform::WindowHandle h : ws.topLevelWindows())
    if (ws.className(h) == u"WindowsScreenSaverClass") {
      ws.show(h, platform::ShowCommand::Minimize);
      break;
    }
  // Moves away and back, so the cursor ends where it started.
  if (auto p = ws.cursorPos()) {
    ws.setCursorPos(p->x - 10, p->y + 10);
    ws.setCursorPos(p->x, p->y);
  }
  if (ws.screenSaverEnabled().value_or(false)) {
    ws.setScreenSaverEnabled(false);
    // Set only when this object turned the saver off, so the destructor re-enables only what it
    // changed.
    restoreScreenSaver_ = true;
  }
}

DesktopWake::~DesktopWake() {
  if (restoreScreenSaver_) ws_.setScreenSaverEnabled(true);
}

}  // namespace cx::desktop
