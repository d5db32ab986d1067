// Attached handlers (AddDialogHandler, AddTrayHandler): a subroutine bound to a named event of a
// dialog object or a script tray icon, run as a nested run when the user interface raises the event.
#pragma once
#include <vector>

#include "core/text.h"

namespace cx::interp {
class RunContext;
}

namespace cx::events {

// An event a target offers: its name and the names of its parameters after the sender.
struct EventSignature {
  uview name;
  std::vector<uview> params;
};

struct HandlerBinding {
  ustr target;  // "tray" or "dialog"
  ustr object;  // the icon's name, or dialog name + "." + object name
  ustr event;
  ustr sub;
  std::vector<ustr> arguments;  // the fixed arguments: sub_var_1, sub_var_2, ...
  std::vector<ustr> paramNames;
};

// Splits "Sub(a,b)" into the name and its arguments; without "(" the whole text is the name.
void splitSubroutine(uview field, ustr& name, std::vector<ustr>& arguments);

// Adds the binding to the run's list (replacing one for the same object and event).
void attachHandler(interp::RunContext& ctx, HandlerBinding binding);

// The user interface raised an event of an object: each binding for it stores the parameter values
// and its fixed arguments as variables and runs its subroutine. values follow the signature's order.
void fireAttached(interp::RunContext& ctx, uview target, uview object, uview event, const std::vector<ustr>& values);

// Attached-handler runs in progress in the process; more than this many inside one another are not
// started.
inline constexpr int kMaxHandlerNesting = 21;

}  // namespace cx::events
