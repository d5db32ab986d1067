// The native build has no desktop: no windows exist and nothing can be acted on.
#include "platform/windows.h"

namespace cx::platform {

namespace {
class NoWindows : public WindowSystem {
 public:
  bool supported() override { return false; }
  std::vector<WindowHandle> topLevelWindows() override { return {}; }
  std::vector<WindowHandle> descendants(WindowHandle) override { return {}; }
  ustr title(WindowHandle) override { return {}; }
  ustr className(WindowHandle) override { return {}; }
  bool isVisible(WindowHandle) override { return false; }
  WindowHandle parent(WindowHandle) override { return 0; }
  WindowHandle findTopLevel(uview) override { return 0; }
  bool isWindow(WindowHandle) override { return false; }
};
}  // namespace

WindowSystem& systemWindows() {
  static NoWindows w;
  return w;
}

}  // namespace cx::platform
