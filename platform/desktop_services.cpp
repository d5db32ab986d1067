/*
 * Gives one shared set of desktop services, filled on its first call with the build's own match
 * library, controls and text capture.
 */
#include "platform/desktop_services.h"

#include "platform/controls.h"
#include "platform/match_library.h"
#include "platform/text_capture.h"

namespace cx::platform {

DesktopServices& desktopServices() {
  static DesktopServices s{&systemMatchLibrary(), &systemControls(), &systemTextCapture()};
  return s;
}

}  // namespace cx::platform
