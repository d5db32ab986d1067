// Reporting a command's failure: the error box, IGNOREERRORS, ONERROR, LAST_ERROR and the log.
#pragma once
#include "core/text.h"

namespace cx::interp {

class RunContext;

// The one way a command reports a failure. Never fails itself.
void performError(RunContext& ctx, uview message);

// Reports that a command needs a service this system does not have (the registry, DDE, ...):
// "<what> is not supported on this platform".
void reportUnsupported(RunContext& ctx, uview what);

// The standard message box in front of the active window (kinds, buttons and results of
// platform::Dialogs).
int messageDlg(RunContext& ctx, uview text, int kind, unsigned buttons);
// As messageDlg, but the Ask time-out can answer the box with Yes.
int askMessageDlg(RunContext& ctx, uview text, int kind, unsigned buttons);

}  // namespace cx::interp
