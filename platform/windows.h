// The desktop's windows as the window commands see them. The native build has no desktop: it lists no
// windows.
#pragma once
#include <cstdint>
#include <vector>

#include "core/text.h"

namespace cx::platform {

using WindowHandle = uint64_t;  // the system's handle value, as scripts write it in decimal

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // Top-level windows in the system's order (topmost first).
  virtual std::vector<WindowHandle> topLevelWindows() = 0;
  // Every descendant of a window, depth first, in the system's enumeration order.
  virtual std::vector<WindowHandle> descendants(WindowHandle h) = 0;
  // The title as a 255-character buffer reads it (at most 254 characters).
  virtual ustr title(WindowHandle h) = 0;
  virtual ustr className(WindowHandle h) = 0;
  virtual bool isVisible(WindowHandle h) = 0;
  virtual WindowHandle parent(WindowHandle h) = 0;
  // A top-level window whose title equals the text, letter case ignored; 0 when none.
  virtual WindowHandle findTopLevel(uview title) = 0;
  virtual bool isWindow(WindowHandle h) = 0;
};

WindowSystem& systemWindows();

}  // namespace cx::platform
