// A window's accessible object through oleacc.
#pragma once
#include <memory>

#include "platform/accessibility.h"

namespace cx::platform::win32 {

// Initialises COM on the calling thread when needed; nullptr when the window gives no object.
std::unique_ptr<AccessibleObject> windowAccessible(WindowHandle h);

}  // namespace cx::platform::win32
