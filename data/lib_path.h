// File names for the libraries that open files themselves (SQLite, libzip): the script's path in the
// form the library expects on this build (UTF-8 on both; native separators on Linux).
#pragma once
#include <string>

#include "core/text.h"

namespace cx::data {

std::string libraryPath(uview scriptPath);

}  // namespace cx::data
