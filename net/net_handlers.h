// The handler tables of the internet transfers.
#pragma once
#include <span>

#include "interp/handlers.h"

namespace cx::net {

std::span<const interp::HandlerEntry> ftpHandlers();
std::span<const interp::HandlerEntry> httpHandlers();
std::span<const interp::HandlerEntry> smtpHandlers();
std::span<const interp::HandlerEntry> pop3Handlers();
std::span<const interp::HandlerEntry> telnetHandlers();
std::span<const interp::HandlerEntry> onlineHandlers();

}  // namespace cx::net
