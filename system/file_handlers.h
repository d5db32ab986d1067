// The handler tables of the file and folder commands.
#pragma once
#include <span>

#include "interp/handlers.h"

namespace cx::system {

std::span<const interp::HandlerEntry> fileTextHandlers();     // WriteLn, ReadLn, ReadFile, AppendFile
std::span<const interp::HandlerEntry> fileCommandHandlers();  // copy, move, rename, delete, size, times, names
std::span<const interp::HandlerEntry> folderHandlers();       // folders, counts, lists, oldest and newest

}  // namespace cx::system
