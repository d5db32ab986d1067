// The handler tables of the INI file, registry, environment and clipboard commands.
#pragma once
#include <span>

#include "interp/handlers.h"

namespace cx::system {

std::span<const interp::HandlerEntry> iniHandlers();          // WriteIniFile, ReadIniFile
std::span<const interp::HandlerEntry> registryHandlers();     // read, write, delete, enumerate
std::span<const interp::HandlerEntry> environmentHandlers();  // cxGetEnvVar, cxPutEnvVar
std::span<const interp::HandlerEntry> clipboardHandlers();    // get, put, wait

}  // namespace cx::system
