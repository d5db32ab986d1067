#include "host/host_events.h"

#include "host/switches.h"

namespace cx::host {

void HostController::pauseCheck(uview logFileName) {
  if (!rt_.pauseFlag) return;
  auto& os = rt_.os;
  if (hasSwitch(rt_.commandLine, u"-PAUSE_OPTIONS") || hasSwitch(rt_.rawEmbeddedOptions, u"-PAUSE_OPTIONS")) {
    const ustr text = u"Paused.\r\nLog File: " + ustr(logFileName) + u"\r\nDo you want to terminate?";
    if (os.dialogs->messageDlg(text, platform::mkInformation, platform::mbYes | platform::mbNo) == platform::mrYes) {
      rt_.requestStop();
      return;
    }
  }
  // Paused until the pause key is pressed again; a stop key pressed meanwhile takes effect after.
  while (rt_.pauseFlag) {
    os.pump->pumpAll();
    os.clock->sleepMs(1);
  }
}

}  // namespace cx::host
