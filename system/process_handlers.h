// The handler tables of the program and process commands.
#pragma once
#include <span>

#include "interp/handlers.h"

namespace cx::system {

std::span<const interp::HandlerEntry> programHandlers();  // Run, ExecuteFile, WaitReady, shutdown, DDE, redirection
std::span<const interp::HandlerEntry> processHandlers();  // process tests, lists, ending, waits, a window's process

}  // namespace cx::system
