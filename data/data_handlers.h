// Handler tables of the data subsystem, gathered by host/handler_tables.cpp.
#pragma once
#include <span>

#include "interp/handlers.h"

namespace cx::data {

std::span<const interp::HandlerEntry> formatHandlers();    // JSON, XML
std::span<const interp::HandlerEntry> cryptoHandlers();    // hashes, AES, Crypt
std::span<const interp::HandlerEntry> zipHandlers();
std::span<const interp::HandlerEntry> csvHandlers();
std::span<const interp::HandlerEntry> databaseHandlers();
std::span<const interp::HandlerEntry> workbookHandlers();

}  // namespace cx::data
