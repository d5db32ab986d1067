// No desktop natively: screen text capture is not supported.
#include "platform/text_capture.h"

namespace cx::platform {

TextCapture& systemTextCapture() {
  static TextCapture none;
  return none;
}

}  // namespace cx::platform
