// The handler tables of browser automation.
#pragma once
#include <span>

#include "interp/handlers.h"

namespace cx::browser {

std::span<const interp::HandlerEntry> instanceHandlers();
std::span<const interp::HandlerEntry> pageHandlers();
std::span<const interp::HandlerEntry> tagHandlers();
std::span<const interp::HandlerEntry> downloadHandlers();

}  // namespace cx::browser
