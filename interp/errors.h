// Reporting a command's failure: the error box, IGNOREERRORS, ONERROR, LAST_ERROR and the log.
#pragma once
#include <new>

#include "core/errors.h"
#include "core/text.h"

namespace cx::interp {

class RunContext;

// The one way a command reports a failure. Never fails itself.
void performError(RunContext& ctx, uview message);

// Runs one step of the line cycle. A fault that escapes it (an expression that cannot be read, a
// resource that runs out) is reported as the line's error and the run goes on, whatever kind of line
// raised it: every line passes through here.
template <class Step>
void runGuarded(RunContext& ctx, Step&& step) {
  try {
    step();
  } catch (const ScriptFault& f) {
    performError(ctx, f.message());
  } catch (const std::bad_alloc&) {
    performError(ctx, u"Out of memory");
  } catch (const std::exception& e) {
    performError(ctx, fromUtf8(e.what()));
  }
}

// Reports that a command needs a service this system does not have (the registry, DDE, ...):
// "<what> is not supported on this platform".
void reportUnsupported(RunContext& ctx, uview what);

// The standard message box in front of the active window (kinds, buttons and results of
// platform::Dialogs).
int messageDlg(RunContext& ctx, uview text, int kind, unsigned buttons);
// As messageDlg, but the Ask time-out can answer the box with Yes.
int askMessageDlg(RunContext& ctx, uview text, int kind, unsigned buttons);

}  // namespace cx::interp
