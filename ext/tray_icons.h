// The script's own notification-area icons (AddTrayIcon, ModTrayIcon, DelTrayIcon) and the events
// their handlers attach to.
#pragma once
#include <vector>

#include "core/text.h"
#include "events/attached_handlers.h"

namespace cx::interp {
class RunContext;
}

namespace cx::ext {

// The name of the first icon of the run with that name (case ignored), or nullptr.
const ustr* findTrayIconName(interp::RunContext& ctx, uview name);
// The events a tray icon raises, with their parameters after the sender.
const std::vector<events::EventSignature>& trayIconEvents();
// An icon raised an event (the platform's tray service calls it through the run's icon list).
void trayIconEvent(interp::RunContext& ctx, int id, uview event, const std::vector<ustr>& values);

}  // namespace cx::ext
