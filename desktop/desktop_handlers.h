// The handler tables of the desktop commands, gathered by host/handler_tables.cpp.
#pragma once
#include <span>

#include "interp/handlers.h"

namespace cx::desktop {

std::span<const interp::HandlerEntry> waitHandlers();
std::span<const interp::HandlerEntry> windowCommandHandlers();
std::span<const interp::HandlerEntry> windowWaitHandlers();
std::span<const interp::HandlerEntry> windowListingHandlers();
std::span<const interp::HandlerEntry> mouseHandlers();
std::span<const interp::HandlerEntry> screenHandlers();
std::span<const interp::HandlerEntry> imageHandlers();
// Defined in control_commands.cpp, where the span views a function-local static table, so it stays
// valid after the call returns.
std::span<const interp::HandlerEntry> controlHandlers();
std::span<const interp::HandlerEntry> listTreeHandlers();
// Defined in accessibility_commands.cpp, also over a function-local static table.
std::span<const interp::HandlerEntry> accessibilityHandlers();
std::span<const interp::HandlerEntry> screenTextHandlers();

}  // namespace cx::desktop
