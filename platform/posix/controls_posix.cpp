// No desktop natively: the control commands report that they are not supported.
#include "platform/controls.h"

namespace cx::platform {

Controls& systemControls() {
  static Controls none;
  return none;
}

}  // namespace cx::platform
