// The native build has no notification area, menus, sound or printing of its own windows.
#include "platform/desktop_extras.h"

namespace cx::platform {

namespace {

class PosixDesktopExtras : public DesktopExtras {
 public:
  bool supported() override { return false; }
  int addTrayIcon(uview, uview) override { return 0; }
  bool setTrayHint(int, uview) override { return false; }
  bool setTrayPicture(int, uview) override { return false; }
  bool showTrayIcon(int, bool) override { return false; }
  void removeTrayIcon(int) override {}
  int popupMenu(int, int, const std::vector<ustr>&) override { return -1; }
  bool playSound(uview, const std::function<bool()>&) override { return false; }
  bool setProgramIcon(uview, int) override { return false; }
  ustr printWindow(uint64_t, int) override { return u"no printer"; }
};

}  // namespace

DesktopExtras& systemDesktopExtras() {
  static PosixDesktopExtras extras;
  return extras;
}

}  // namespace cx::platform
