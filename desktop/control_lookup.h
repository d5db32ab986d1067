// Finding a control among a window's descendants for the control commands.
#pragma once
#include <optional>

#include "core/text.h"
#include "platform/controls.h"
#include "platform/windows.h"

namespace cx::interp {
class RunContext;
}

namespace cx::desktop {

// The controls service, or nullptr after reporting that this platform has none.
platform::Controls* controlsOf(interp::RunContext& ctx);

// The descendants listed as class name followed by the decimal handle; the entries that begin with
// cls are counted from first; the one whose count is instance gives its handle. Nothing when there
// is no such entry. When the rest of the entry is not a number (cls is the beginning of a longer
// class name) the failure is reported as a script error and badNumber, when given, is set.
std::optional<platform::WindowHandle> controlByClass(interp::RunContext& ctx, platform::WindowHandle window, uview cls,
                                                     int instance, int first, bool* badNumber = nullptr);

}  // namespace cx::desktop
