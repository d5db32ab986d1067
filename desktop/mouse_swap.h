// The user's primary-button swap setting.
#pragma once

namespace cx::interp {
class RunContext;
}

namespace cx::desktop {

// True when the user swapped the primary and secondary buttons (SwapMouseButtons under
// HKEY_CURRENT_USER\Control Panel\Mouse). A missing or unreadable setting means not swapped: that is
// the system's default.
bool mouseButtonsSwapped(interp::RunContext& ctx);

}  // namespace cx::desktop
