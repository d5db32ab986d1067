// Gathers the handler tables of every subsystem into one registry.
#pragma once
#include "interp/handlers.h"

namespace cx::host {

void registerAllHandlers(interp::HandlerRegistry& registry);

}  // namespace cx::host
